#include "platform/sound/mixerthread.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

bool MixerThread::run(std::function<void()> job, qint64 limitMs) {
    std::unique_lock lock(m_mutex);
    if (!m_started) {
        // Never joined: at exit it may be stuck in the mixer, and the process must still end.
        std::thread([this] { loop(); }).detach();
        m_started = true;
    }
    if (m_job || m_running) return false;
    m_job = std::move(job);
    const quint64 ticket = ++m_issued;
    m_wake.notify_one();
    return m_done.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(limitMs, 0)),
                           [&] { return m_finished >= ticket; });
}

void MixerThread::loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return bool(m_job); });
        std::function<void()> job = std::exchange(m_job, nullptr);
        m_running = true;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        m_running = false;
        ++m_finished;
        m_done.notify_all();
    }
}

MixerThread& MixerThread::instance() {
    static MixerThread* thread = nullptr;
    static pid_t owner = 0;
    if (!thread || owner != getpid()) {
        thread = new MixerThread;
        owner = getpid();
    }
    return *thread;
}
