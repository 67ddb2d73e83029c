#include "platform/controls/picturedecoder.h"

#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

struct PictureDecoder::Shared {
    struct Job {
        QByteArray path;
        QSize fit;
        qreal ratio = 1;
        quint64 ticket = 0;
        std::shared_ptr<std::atomic<bool>> stop;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> waiting;
    std::shared_ptr<std::atomic<bool>> running;  // the stop of the job being decoded
    PictureDecoder* owner = nullptr;             // gone: nothing is delivered, and the thread ends
    bool started = false;

    // Stops what is decoded and drops what waits; called with the mutex held.
    void dropAll() {
        waiting.reset();
        if (running) running->store(true);
    }

    static void loop(const std::shared_ptr<Shared>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->wake.wait(lock, [&] { return self->waiting || !self->owner; });
            if (!self->owner) return;
            Job job = std::move(*self->waiting);
            self->waiting.reset();
            self->running = job.stop;
            lock.unlock();
            PictureDecode::Decoded decoded =
                PictureDecode::read(job.path, job.fit, job.ratio, job.stop.get());
            lock.lock();
            self->running.reset();
            if (self->owner && !job.stop->load()) {
                // Posted under the mutex, so the owner cannot go in between; an event for an owner that goes
                // before it is handled is dropped with it.
                PictureDecoder* owner = self->owner;
                QMetaObject::invokeMethod(
                    owner,
                    [owner, ticket = job.ticket, decoded = std::move(decoded)]() mutable {
                        owner->deliver(ticket, std::move(decoded));
                    },
                    Qt::QueuedConnection);
            }
        }
    }
};

PictureDecoder::PictureDecoder(QObject* parent) : QObject(parent), m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
}

PictureDecoder::~PictureDecoder() {
    std::lock_guard lock(m_shared->mutex);
    m_shared->dropAll();
    m_shared->owner = nullptr;
    m_shared->wake.notify_all();
}

void PictureDecoder::request(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio, Done done) {
    m_done = std::move(done);
    std::lock_guard lock(m_shared->mutex);
    m_shared->dropAll();
    m_shared->waiting =
        Shared::Job{linuxPath, fit, screenRatio, ++m_ticket, std::make_shared<std::atomic<bool>>(false)};
    if (!m_shared->started) {
        try {
            // Never joined: a read stuck on a dead network share must not hold the window or the exit.
            std::thread(&Shared::loop, m_shared).detach();
            m_shared->started = true;
        } catch (const std::system_error&) {
            // No thread to be had: the picture cannot be shown, as one that cannot be read.
            m_shared->waiting.reset();
            QMetaObject::invokeMethod(
                this, [this, ticket = m_ticket] { deliver(ticket, {}); }, Qt::QueuedConnection);
            return;
        }
    }
    m_shared->wake.notify_one();
}

void PictureDecoder::cancel() {
    ++m_ticket;
    m_done = nullptr;
    std::lock_guard lock(m_shared->mutex);
    m_shared->dropAll();
}

void PictureDecoder::deliver(quint64 ticket, PictureDecode::Decoded decoded) {
    if (ticket != m_ticket || !m_done) return;
    std::exchange(m_done, nullptr)(std::move(decoded));
}
