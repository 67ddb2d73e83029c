#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QAbstractItemView;

// Tells an item view of its model's changes in batches, at most every 100 ms: a view told of each of a
// hundred thousand inserts lays itself out a hundred thousand times. Pending changes are published before
// the view handles any mouse or key event, so what the user points at is what the data holds.
// publish is told whether the view must be current (an event or a flush) or only kept moving (the timer).
class ViewBatcher : public QObject {
    Q_OBJECT
public:
    ViewBatcher(QAbstractItemView* view, std::function<void(bool urgent)> publish);

    // Something changed; publish soon.
    void schedule();
    // Publish now if anything is pending.
    void flush();
    bool isPending() const { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void publishNow(bool urgent);
    std::function<void(bool urgent)> m_publish;
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    bool m_pending = false;
};
