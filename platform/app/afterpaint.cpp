/*
 * Runs a callback once, after the watched widget's first paint event, through an event-filter
 * object parented to the widget.
 */
#include "platform/app/afterpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace AfterPaint {

namespace {

class Watch : public QObject {
public:
    Watch(QWidget* watched, std::function<void()> then) : QObject(watched), m_then(std::move(then)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_then) {
            // Moving the callback out leaves m_then empty, so a second paint before deletion does
            // nothing; the zero timer runs the callback from the event loop, with the widget as
            // context.
            QTimer::singleShot(0, parent(), std::exchange(m_then, nullptr));
            deleteLater();
        }
        // Returning false lets the paint reach the widget.
        return false;
    }

private:
    std::function<void()> m_then;
};

}  // namespace

void call(QWidget* watched, std::function<void()> then) { new Watch(watched, std::move(then)); }

}  // namespace AfterPaint
