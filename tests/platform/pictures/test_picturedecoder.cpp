#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "eventually.h"
#include "platform/pictures/picturedecode.h"
#include "platform/pictures/picturedecoder.h"

// The decoder's choices, with the file read stood in for: linked in place of PictureDecode::read, it reads
// nothing and takes as long as the test says, so each test holds a picture's read open until it has made the
// request it is about, and finds what the decoder did from the reads it was asked for and their answers.

namespace {

using Clock = std::chrono::steady_clock;

struct Read {
    QByteArray path;
    QSize fit;
    qreal ratio = 1;
    Clock::time_point started;
    bool ended = false;
    bool stopped = false;
};

// The reads asked for, shared with the decoder's thread.
struct Reads {
    std::mutex mutex;
    std::vector<Read> all;
    QSet<QByteArray> held;  // reads of these paths wait to be let go or stopped
};

Reads& reads() {
    static Reads shared;
    return shared;
}

}  // namespace

PictureDecode::Decoded PictureDecode::read(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio,
                                           const std::atomic<bool>* stop) {
    Reads& r = reads();
    std::unique_lock lock(r.mutex);
    const std::size_t at = r.all.size();
    r.all.push_back({linuxPath, fit, screenRatio, Clock::now()});
    // The real read looks at stop before each read of the file; this one as often as a slow disk answers.
    const auto stopped = [&] { return stop && stop->load(); };
    while (r.held.contains(linuxPath) && !stopped()) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        lock.lock();
    }
    Read& read = r.all[at];
    read.ended = true;
    read.stopped = stopped();
    if (read.stopped) return {};
    // Each answer names the file it was read from.
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.setText("path", QString::fromUtf8(linuxPath));
    return {picture, fit};
}

namespace {

class PictureDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }

    // Lets every read go, waits for those of earlier decoders to end, and forgets them all.
    void forget() {
        {
            std::lock_guard lock(reads().mutex);
            reads().held.clear();
        }
        EXPECT_EVENTUALLY(allEnded(), 10000);
        std::lock_guard lock(reads().mutex);
        reads().all.clear();
    }
    static bool allEnded() {
        std::lock_guard lock(reads().mutex);
        return std::all_of(reads().all.begin(), reads().all.end(), [](const Read& r) { return r.ended; });
    }
    static void hold(const QByteArray& path) {
        std::lock_guard lock(reads().mutex);
        reads().held.insert(path);
    }
    static void letGo(const QByteArray& path) {
        std::lock_guard lock(reads().mutex);
        reads().held.remove(path);
    }
    // The reads of a path so far, and the first of them.
    static std::vector<Read> readsOf(const QByteArray& path) {
        std::lock_guard lock(reads().mutex);
        std::vector<Read> found;
        for (const Read& r : reads().all)
            if (r.path == path) found.push_back(r);
        return found;
    }
    static bool started(const QByteArray& path) { return !readsOf(path).empty(); }
    static bool ended(const QByteArray& path) {
        const auto found = readsOf(path);
        return !found.empty() && found.back().ended;
    }
    // How long the first read of path has run, by the clock the decoder goes by.
    static Clock::duration runningFor(const QByteArray& path) {
        return Clock::now() - readsOf(path).front().started;
    }

    // A done that notes the file of each answer, "null" for none.
    PictureDecoder::Done note() {
        return [this](PictureDecode::Decoded decoded) {
            answers << (decoded.screen.isNull() ? QStringLiteral("null") : decoded.screen.text("path"));
            shown << decoded.shown;
        };
    }

    QStringList answers;
    QList<QSize> shown;
};

const QSize kRoom(100, 100);
constexpr auto kFinish = std::chrono::milliseconds(PictureDecoder::kFinishMs);

}  // namespace

// A new request finishes a photo's decode that is nearly done and answers it first, so quick steps show
// their pictures as they go; a decode that has run long (a huge or broken file) or one that is only a guess
// read ahead is stopped instead, and only the new request is answered.
TEST_F(PictureDecoderTest, ANewRequestFinishesOnlyARequestNearlyDone) {
    const struct {
        const char* name;
        bool asked;         // the first picture was asked for, not read ahead
        bool runPastLimit;  // the second request comes after the first has run kFinishMs
        QStringList answers;
        bool firstStopped;
    } cases[] = {
        {"a request just begun is finished", true, false, {"a", "b"}, false},
        {"a request run long is stopped", true, true, {"b"}, true},
        {"a read-ahead just begun is stopped", false, false, {"b"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        answers.clear();
        PictureDecoder decoder;
        hold("a");
        if (c.asked) {
            decoder.request("a", kRoom, 1.0, note());
        } else {
            decoder.readAhead("a", kRoom, 1.0);
        }
        EXPECT_EVENTUALLY(started("a"), 5000);
        // The limit is the decoder's own rule by its clock: waiting for it to pass is the condition itself.
        if (c.runPastLimit) {
            EXPECT_EVENTUALLY(runningFor("a") > kFinish, 5000);
        }
        decoder.request("b", kRoom, 1.0, note());
        const auto askedAfter = runningFor("a");
        letGo("a");
        EXPECT_EVENTUALLY(answers.contains("b"), 5000);
        // A machine so loaded that the second request came past the limit cannot tell "just begun" apart.
        if (!c.runPastLimit && askedAfter >= kFinish / 2) continue;
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(readsOf("a").front().stopped, c.firstStopped);
        EXPECT_EQ(readsOf("b").size(), 1u);
    }
}

// A request is answered from the picture read ahead only when it asks for that very picture: the same file
// for the same room at the same screen scale; any other is read afresh, as asked.
TEST_F(PictureDecoderTest, AReadAheadAnswersOnlyTheSamePicture) {
    const struct {
        const char* name;
        QByteArray path;
        QSize room;
        qreal ratio;
        bool fromAhead;
    } cases[] = {
        {"the same picture", "a", kRoom, 1.0, true},
        {"another file", "b", kRoom, 1.0, false},
        {"another room", "a", QSize(50, 40), 1.0, false},
        {"another screen scale", "a", kRoom, 2.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        answers.clear();
        shown.clear();
        PictureDecoder decoder;
        decoder.readAhead("a", kRoom, 1.0);
        EXPECT_EVENTUALLY(ended("a"), 5000);
        decoder.request(c.path, c.room, c.ratio, note());
        EXPECT_EVENTUALLY(!answers.isEmpty(), 5000);
        EXPECT_EQ(answers, QStringList{QString::fromUtf8(c.path)});
        EXPECT_EQ(shown, QList<QSize>{c.room});
        std::lock_guard lock(reads().mutex);
        ASSERT_EQ(reads().all.size(), c.fromAhead ? 1u : 2u);
        const Read& last = reads().all.back();
        EXPECT_EQ(last.path, c.path);
        EXPECT_EQ(last.fit, c.room);
        EXPECT_EQ(last.ratio, c.ratio);
    }
}

// Reading ahead never stops the step being read: the step is answered, and the picture read ahead after it
// answers the next step without being read again.
TEST_F(PictureDecoderTest, AReadAheadWaitsForTheStepBeingRead) {
    PictureDecoder decoder;
    hold("step");
    decoder.request("step", kRoom, 1.0, note());
    EXPECT_EVENTUALLY(started("step"), 5000);
    decoder.readAhead("next", kRoom, 1.0);
    letGo("step");
    EXPECT_EVENTUALLY(ended("next"), 5000);
    EXPECT_EVENTUALLY_EQ(answers, QStringList{"step"}, 5000);
    EXPECT_FALSE(readsOf("step").front().stopped);
    decoder.request("next", kRoom, 1.0, note());
    EXPECT_EVENTUALLY_EQ(answers, (QStringList{"step", "next"}), 5000);
    EXPECT_EQ(readsOf("next").size(), 1u);
}
