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
    bool run(std::function<void()> job, qint64 limitMs);

    // The process's one mixer thread. Never destroyed: its thread may outlive every static object. A forked
    // child has no copy of the thread, so it makes one of its own.
    static MixerThread& instance();

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::function<void()> m_job;
    bool m_started = false;
    bool m_running = false;
    quint64 m_issued = 0, m_finished = 0;
};

// Runs a question on the mixer's thread; fallback when it cannot be answered within limitMs.
template <typename T, typename F>
T askMixer(F question, T fallback, qint64 limitMs) {
    // Shared: a question that overruns writes its answer after the caller has gone.
    auto answer = std::make_shared<T>(fallback);
    if (!MixerThread::instance().run([answer, question] { *answer = question(); }, limitMs)) return fallback;
    return *answer;
}
