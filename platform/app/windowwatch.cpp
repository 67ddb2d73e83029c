/*
 * Each watch is a Watch object that is a child of the window, so it is destroyed with it. It
 * filters events on both the widget and its native window, folds each burst of events into one
 * queued ask(false), and uses a single-shot timer bound to it for the late ask. Once settled, it
 * unhooks itself and deletes itself.
 */
#include "platform/app/windowwatch.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace WindowWatch {

namespace {

class Watch : public QObject {
public:
    Watch(QWidget* window, int patienceMs, std::function<bool(bool)> settled)
        : QObject(window), m_window(window), m_settled(std::move(settled)) {
        window->installEventFilter(this);
        if (QWindow* handle = window->windowHandle()) handle->installEventFilter(this);
        // The timer and the queued calls use this object as their context, so after deleteLater or
        // the window's destruction neither of them reaches ask.
        QTimer::singleShot(patienceMs, this, [this] { ask(true); });
        ask(false);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Expose:
            case QEvent::Paint:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::WindowActivate:
            case QEvent::WindowStateChange:
                // Events come in bursts: each burst is looked at once, after it.
                if (!m_askQueued) {
                    m_askQueued = true;
                    QMetaObject::invokeMethod(
                        this, [this] { ask(false); }, Qt::QueuedConnection);
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    void ask(bool late) {
        m_askQueued = false;
        if (!m_settled) return;
        // Stops on true, or on the late ask whatever the answer. Clearing m_settled makes any ask
        // still queued before the deletion return at once.
        if (!m_settled(late) && !late) return;
        m_settled = nullptr;
        m_window->removeEventFilter(this);
        if (QWindow* handle = m_window->windowHandle()) handle->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_window;
    std::function<bool(bool)> m_settled;
    bool m_askQueued = false;
};

}  // namespace

void watch(QWidget* window, int patienceMs, std::function<bool(bool late)> settled) {
    new Watch(window, patienceMs, std::move(settled));
}

}  // namespace WindowWatch
