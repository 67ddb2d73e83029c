/*
 * Runs jobs one at a time on a single detached worker thread, while the caller waits on a
 * condition variable for at most a limit. Callers place a job in m_job under m_mutex and wake the
 * loop with m_wake. The loop reports each finished job's ticket through m_done. Tickets only grow,
 * so a waiter is satisfied once any job given at or after its own has ended.
 */
#include "platform/sound/mixerthread.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

void MixerThread::startOnce() {
    if (m_started) return;
    // Never joined: at exit it may be stuck in the mixer, and the process must still end.
    std::thread([this] { loop(); }).detach();
    m_started = true;
}

bool MixerThread::waitFor(std::unique_lock<std::mutex>& lock, quint64 ticket, qint64 limitMs) {
    m_wake.notify_one();
    // A negative limit becomes zero, so the wait returns after only checking the predicate.
    return m_done.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(limitMs, 0)),
                           [&] { return m_finished >= ticket; });
}

bool MixerThread::run(std::function<void()> job, qint64 limitMs) {
    std::unique_lock lock(m_mutex);
    startOnce();
    // A job that is waiting or overran keeps the thread busy, so this refuses at once.
    if (m_job || m_running) return false;
    m_job = std::move(job);
    m_jobTicket = ++m_issued;
    return waitFor(lock, m_jobTicket, limitMs);
}

bool MixerThread::runWhenFree(std::function<void()> job, qint64 limitMs) {
    std::unique_lock lock(m_mutex);
    startOnce();
    m_job = std::move(job);
    m_jobTicket = ++m_issued;
    return waitFor(lock, m_jobTicket, limitMs);
}

void MixerThread::loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return bool(m_job); });
        std::function<void()> job = std::exchange(m_job, nullptr);
        // The ticket is read under the lock, so a job replaced while this one runs gets a higher
        // ticket and still waits.
        const quint64 ticket = m_jobTicket;
        m_running = true;
        lock.unlock();
        job();
        // The job's captures are released before the lock is retaken.
        job = nullptr;
        lock.lock();
        m_running = false;
        m_finished = ticket;
        m_done.notify_all();
    }
}

MixerThread& MixerThread::instance() {
    static MixerThread* thread = nullptr;
    static pid_t owner = 0;
    // A forked child sees a different pid and builds its own thread.
    if (!thread || owner != getpid()) {
        thread = new MixerThread;
        owner = getpid();
    }
    return *thread;
}
