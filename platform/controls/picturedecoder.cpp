#include "platform/controls/picturedecoder.h"

#include <QMetaObject>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// What a decode is of: the same file read for the same room at the same screen scale gives the same picture.
struct Wanted {
    QByteArray path;
    QSize fit;
    qreal ratio = 1;
    bool operator==(const Wanted&) const = default;
};

}  // namespace

struct PictureDecoder::Shared {
    struct Job {
        Wanted wanted;
        quint64 ticket = 0;  // 0: read ahead, kept for a request to come
        std::shared_ptr<std::atomic<bool>> stop;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> waiting;
    std::optional<Job> running;
    // The picture read ahead, held until it is asked for or another is read ahead.
    std::optional<std::pair<Wanted, PictureDecode::Decoded>> ahead;
    PictureDecoder* owner = nullptr;  // gone: nothing is delivered, and the thread ends
    bool started = false;

    // Stops what is decoded and drops what waits; called with the mutex held.
    void dropAll() {
        waiting.reset();
        if (running) running->stop->store(true);
    }

    // Posted under the mutex, so the owner cannot go in between; an event for an owner that goes before it
    // is handled is dropped with it.
    void post(quint64 ticket, PictureDecode::Decoded decoded) {
        PictureDecoder* to = owner;
        QMetaObject::invokeMethod(
            to,
            [to, ticket, decoded = std::move(decoded)]() mutable { to->deliver(ticket, std::move(decoded)); },
            Qt::QueuedConnection);
    }

    static void loop(const std::shared_ptr<Shared>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->wake.wait(lock, [&] { return self->waiting || !self->owner; });
            if (!self->owner) return;
            self->running = std::move(self->waiting);
            self->waiting.reset();
            const Wanted wanted = self->running->wanted;
            const auto stop = self->running->stop;
            lock.unlock();
            PictureDecode::Decoded decoded =
                PictureDecode::read(wanted.path, wanted.fit, wanted.ratio, stop.get());
            lock.lock();
            // A request may have taken this job over while it ran: its ticket says whom it is for now.
            const quint64 ticket = self->running->ticket;
            self->running.reset();
            if (!self->owner || stop->load()) continue;
            if (ticket == 0) {
                self->ahead.emplace(wanted, std::move(decoded));
            } else {
                self->post(ticket, std::move(decoded));
            }
        }
    }

    bool start(const std::shared_ptr<Shared>& self) {
        if (started) return true;
        try {
            // Never joined: a read stuck on a dead network share must not hold the window or the exit.
            std::thread(&Shared::loop, self).detach();
            started = true;
        } catch (const std::system_error&) {
        }
        return started;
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
    const quint64 ticket = ++m_ticket;
    const Wanted wanted{linuxPath, fit, screenRatio};
    std::lock_guard lock(m_shared->mutex);
    Shared& s = *m_shared;
    if (s.ahead && s.ahead->first == wanted) {
        // Read ahead already: the step shows at once.
        s.dropAll();
        s.post(ticket, std::move(s.ahead->second));
        s.ahead.reset();
        return;
    }
    if (s.running && s.running->wanted == wanted && !s.running->stop->load()) {
        // Being read ahead now: this request takes it over instead of reading it again.
        s.waiting.reset();
        s.running->ticket = ticket;
        return;
    }
    s.dropAll();
    s.waiting = Shared::Job{wanted, ticket, std::make_shared<std::atomic<bool>>(false)};
    if (!s.start(m_shared)) {
        // No thread to be had: the picture cannot be shown, as one that cannot be read.
        s.waiting.reset();
        QMetaObject::invokeMethod(
            this, [this, ticket] { deliver(ticket, {}); }, Qt::QueuedConnection);
        return;
    }
    s.wake.notify_one();
}

void PictureDecoder::readAhead(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio) {
    const Wanted wanted{linuxPath, fit, screenRatio};
    std::lock_guard lock(m_shared->mutex);
    Shared& s = *m_shared;
    // A request waiting or being read comes first; what is already read or being read ahead is kept.
    if (s.waiting || (s.ahead && s.ahead->first == wanted) || (s.running && s.running->wanted == wanted))
        return;
    if (s.running && s.running->ticket == 0) s.running->stop->store(true);  // an older guess
    s.ahead.reset();
    s.waiting = Shared::Job{wanted, 0, std::make_shared<std::atomic<bool>>(false)};
    if (s.start(m_shared)) {
        s.wake.notify_one();
    } else {
        s.waiting.reset();
    }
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
