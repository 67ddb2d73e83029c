#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files/releasequeue.h"

namespace {

// What the queue released, and how often each: the items stand for descriptors, which are closed once and
// only once (a second close could close a file opened since under the same number). whileReleasing runs
// inside each release, as the walk's thread goes on letting go of folders while the queue drains.
struct Ledger {
    std::mutex mutex;
    std::map<int, int> timesReleased;
    std::function<void(int)> whileReleasing;

    int times(int item) {
        const std::lock_guard lock(mutex);
        const auto at = timesReleased.find(item);
        return at == timesReleased.end() ? 0 : at->second;
    }
};
Ledger* g_ledger = nullptr;

struct Record {
    void operator()(int item) const {
        {
            const std::lock_guard lock(g_ledger->mutex);
            ++g_ledger->timesReleased[item];
        }
        if (g_ledger->whileReleasing) g_ledger->whileReleasing(item);
    }
};
using Queue = ReleaseQueue<int, Record>;

class ReleaseQueueTest : public ::testing::Test {
protected:
    ReleaseQueueTest() { g_ledger = &m_ledger; }
    ~ReleaseQueueTest() override { g_ledger = nullptr; }
    Ledger m_ledger;
};

}  // namespace

// Items let go of while the queue drains (each release puts a new one) wait for the next drain, or for the
// shut, and every item is released exactly once, however the queue's life goes on after.
TEST_F(ReleaseQueueTest, ItemsPutWhileItDrainsAreReleasedOnceByWhatComesNext) {
    enum class Then { DrainAgain, Shut, Destroy };
    for (const Then then : {Then::DrainAgain, Then::Shut, Then::Destroy}) {
        SCOPED_TRACE(int(then));
        m_ledger.timesReleased.clear();
        {
            Queue queue;
            m_ledger.whileReleasing = [&queue](int item) {
                if (item <= 3) queue.put(item + 100);
            };
            for (int item : {1, 2, 3}) queue.put(item);
            queue.drain();
            for (int item : {1, 2, 3}) EXPECT_EQ(m_ledger.times(item), 1) << item;
            // Not yet: released by the thread that drains, at its next drain.
            for (int item : {101, 102, 103}) EXPECT_EQ(m_ledger.times(item), 0) << item;
            queue.put(4);
            switch (then) {
                case Then::DrainAgain:
                    queue.drain();
                    break;
                case Then::Shut:
                    queue.shut();
                    break;
                case Then::Destroy:
                    break;
            }
            if (then != Then::Destroy) {
                for (int item : {4, 101, 102, 103}) EXPECT_EQ(m_ledger.times(item), 1) << item;
                queue.drain();  // nothing is left to release twice
            }
            m_ledger.whileReleasing = nullptr;
        }
        for (int item : {1, 2, 3, 4, 101, 102, 103}) EXPECT_EQ(m_ledger.times(item), 1) << item;
        EXPECT_EQ(m_ledger.timesReleased.size(), 7u);
    }
}

// Once shut, an item is released at once by the thread that lets go of it, and none is held for later.
TEST_F(ReleaseQueueTest, AShutQueueReleasesAtOnce) {
    Queue queue;
    queue.put(1);
    EXPECT_EQ(m_ledger.times(1), 0);
    queue.shut();
    EXPECT_EQ(m_ledger.times(1), 1);
    queue.put(2);
    EXPECT_EQ(m_ledger.times(2), 1);
    queue.drain();
    EXPECT_EQ(m_ledger.times(1), 1);
    EXPECT_EQ(m_ledger.times(2), 1);
}

// One thread letting go while another drains, as the walk and the read-ahead do: each item is released once
// and none stays queued after the shut.
TEST_F(ReleaseQueueTest, ItemsPutFromAnotherThreadDuringDrainsAreEachReleasedOnce) {
    constexpr int kItems = 20000;
    {
        Queue queue;
        std::atomic<bool> done{false};
        std::thread letting([&] {
            for (int item = 0; item < kItems; ++item) queue.put(item);
            done = true;
        });
        while (!done) queue.drain();
        letting.join();
        queue.shut();
    }
    ASSERT_EQ(m_ledger.timesReleased.size(), size_t(kItems));
    EXPECT_TRUE(
        std::ranges::all_of(m_ledger.timesReleased, [](const auto& entry) { return entry.second == 1; }));
}
