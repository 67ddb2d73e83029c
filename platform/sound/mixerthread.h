#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Every call into SDL's audio runs on this one thread, and the window's thread waits for each only so long.
// The mixer's calls take the audio device's lock, which the audio thread holds while it decodes: a decoder
// that never returns would otherwise hold the caller (a halt, the next play, the close) for good. A call that
// overruns its limit leaves the thread to it; later calls are refused at once until it is free again, and the
// programs go on without sound.
class MixerThread {
public:
    // Runs job on the thread; false when it did not end within limitMs, or an earlier job still holds it.
    // For questions, which are worth nothing later.
    bool run(std::function<void()> job, qint64 limitMs);
    // Runs job as soon as the thread is free, in place of any job still waiting for it (the latest request
    // is the one that counts), and waits for it at most limitMs; false when it had not ended by then. For
    // requests that must not be lost while the device is slow to open: a play, a stop.
    bool runWhenFree(std::function<void()> job, qint64 limitMs);

    // The process's one mixer thread. Never destroyed: its thread may outlive every static object. A forked
    // child has no copy of the thread, so it makes one of its own.
    static MixerThread& instance();

private:
    void loop();
    void startOnce();
    bool waitFor(std::unique_lock<std::mutex>& lock, quint64 ticket, qint64 limitMs);

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::function<void()> m_job;
    bool m_started = false;
    bool m_running = false;
    // Tickets in the order jobs were given; a job replaced before it ran counts as ended with the next.
    quint64 m_issued = 0, m_jobTicket = 0, m_finished = 0;
};

enum class MixerWhenBusy { Refuse, Queue };

// Runs a question on the mixer's thread; fallback when it cannot be answered within limitMs. Queued, it
// still runs once the thread is free (unless a later queued one takes its place), answered or not.
template <typename T, typename F>
T askMixer(F question, T fallback, qint64 limitMs, MixerWhenBusy busy = MixerWhenBusy::Refuse) {
    // Shared: a question that overruns writes its answer after the caller has gone.
    auto answer = std::make_shared<T>(fallback);
    auto job = [answer, question] { *answer = question(); };
    MixerThread& thread = MixerThread::instance();
    const bool ended =
        busy == MixerWhenBusy::Queue ? thread.runWhenFree(job, limitMs) : thread.run(job, limitMs);
    return ended ? *answer : fallback;
}
