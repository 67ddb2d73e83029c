#pragma once

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <functional>
#include <map>
#include <memory>

#include "platform/pictures/picturedecode.h"

// Decodes pictures on a thread of its own, one at a time, so that no picture holds the window however long
// it takes. A new request takes the place of the one waiting; the one being decoded is finished and answered
// first when it is nearly done (it has run for less than kFinishMs: a photo), and told to stop at its next
// read otherwise (a huge or broken file), so quick requests show pictures as they go instead of none until
// they stop. cancel() drops and stops everything. One picture may be read ahead, for the request expected
// next: a request for it is then answered at once, or takes over its decode while it is still running.
class PictureDecoder : public QObject {
public:
    using Done = std::function<void(PictureDecode::Decoded)>;

    explicit PictureDecoder(QObject* parent = nullptr);
    // Returns at once: a decode still running is told to stop and ends on its own.
    ~PictureDecoder() override;

    static constexpr int kFinishMs = 300;

    // done is called on this object's thread with what was decoded (null when nothing could be), unless it
    // was dropped or stopped by a later request or cancel().
    void request(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio, Done done);
    // Decodes a picture for a request expected next, once nothing asked for is waiting; the one read ahead
    // before is let go. Memory: one picture as shown.
    void readAhead(const QByteArray& linuxPath, const QSize& fit, qreal screenRatio);
    void cancel();
    // A request has been made whose done has not been called yet.
    bool pending() const { return !m_done.empty(); }

private:
    struct Shared;
    void deliver(quint64 ticket, PictureDecode::Decoded decoded);

    std::shared_ptr<Shared> m_shared;
    quint64 m_ticket = 0;
    // The requests still to be answered, by ticket: the one being finished and the latest.
    std::map<quint64, Done> m_done;
};
