#pragma once

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <functional>
#include <memory>

#include "platform/controls/picturedecode.h"

// Decodes pictures on a thread of its own, one at a time, so that no picture holds the window however long
// it takes. Only the latest request counts: a new one (or cancel) drops the one waiting and stops the one
// being decoded at its next read. One picture may be read ahead, for the request expected next: a request
// for it is then answered at once, or takes over its decode while it is still running.
class PictureDecoder : public QObject {
public:
    using Done = std::function<void(PictureDecode::Decoded)>;

    explicit PictureDecoder(QObject* parent = nullptr);
    // Returns at once: a decode still running is told to stop and ends on its own.
    ~PictureDecoder() override;

    // done is called on this object's thread with what was decoded (null when nothing could be), unless a
    // later request or cancel() came first.
    void request(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio, Done done);
    // Decodes a picture for a request expected next, once nothing asked for is waiting; the one read ahead
    // before is let go. Memory: one picture as shown.
    void readAhead(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio);
    void cancel();
    // A request has been made whose done has not been called yet.
    bool pending() const { return bool(m_done); }

private:
    struct Shared;
    void deliver(quint64 ticket, PictureDecode::Decoded decoded);

    std::shared_ptr<Shared> m_shared;
    quint64 m_ticket = 0;
    Done m_done;
};
