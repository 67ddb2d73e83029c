#include "platform/pictures/picturedecoder.h"

#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "common/postto.h"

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
        std::chrono::steady_clock::time_point started{};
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

    // For a new request: drops what waits, and stops what is decoded unless it is a request nearly done,
    // which is finished and answered; returns its ticket then, else 0. Called with the mutex held.
    quint64 makeWay() {
        waiting.reset();
        if (!running || running->stop->load()) return 0;
        const auto ran = std::chrono::steady_clock::now() - running->started;
        if (running->ticket != 0 && ran < std::chrono::milliseconds(kFinishMs)) return running->ticket;
        running->stop->store(true);
        return 0;
    }

    // Posted under the mutex, so the owner cannot go in between; an event for an owner that goes before it
    // is handled is dropped with it.
    void post(quint64 ticket, PictureDecode::Decoded decoded) {
        PictureDecoder* to = owner;
        PostTo::post(to, [to, ticket, decoded = std::move(decoded)]() mutable {
            to->deliver(ticket, std::move(decoded));
        });
    }

    static void loop(const std::shared_ptr<Shared>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->wake.wait(lock, [&] { return self->waiting || !self->owner; });
            if (!self->owner) return;
            self->running = std::move(self->waiting);
            self->waiting.reset();
            self->running->started = std::chrono::steady_clock::now();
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
    const quint64 ticket = ++m_ticket;
    const Wanted wanted{linuxPath, fit, screenRatio};
    std::lock_guard lock(m_shared->mutex);
    Shared& s = *m_shared;
    // Only the request being finished, if any, is still answered besides this one.
    const auto keepOnly = [&](quint64 kept) {
        std::erase_if(m_done, [&](const auto& entry) { return entry.first != kept; });
        m_done.emplace(ticket, std::move(done));
    };
    if (s.ahead && s.ahead->first == wanted) {
        // Read ahead already: the step shows at once.
        keepOnly(s.makeWay());
        s.post(ticket, std::move(s.ahead->second));
        s.ahead.reset();
        return;
    }
    if (s.running && s.running->wanted == wanted && !s.running->stop->load()) {
        // Being read now, ahead or for an earlier request: this request takes it over.
        s.waiting.reset();
        keepOnly(0);
        s.running->ticket = ticket;
        return;
    }
    keepOnly(s.makeWay());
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
    m_done.clear();
    std::lock_guard lock(m_shared->mutex);
    m_shared->dropAll();
}

void PictureDecoder::deliver(quint64 ticket, PictureDecode::Decoded decoded) {
    const auto found = m_done.find(ticket);
    if (found == m_done.end()) return;
    Done done = std::move(found->second);
    m_done.erase(found);
    done(std::move(decoded));
}
