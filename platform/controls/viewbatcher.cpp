#include "platform/controls/viewbatcher.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {
constexpr qint64 kBatchMs = 100;
}

ViewBatcher::ViewBatcher(QAbstractItemView* view, std::function<void(bool urgent)> publish)
    : QObject(view), m_publish(std::move(publish)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_pending) publishNow(false);
    });
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

void ViewBatcher::schedule() {
    if (m_pending) return;
    m_pending = true;
    // The first change after a quiet spell shows at once; changes that follow each other come in batches.
    const qint64 since = m_sinceLast.isValid() ? m_sinceLast.elapsed() : kBatchMs;
    m_timer.start(static_cast<int>(std::max<qint64>(0, kBatchMs - since)));
}

void ViewBatcher::flush() {
    if (m_pending) publishNow(true);
}

void ViewBatcher::publishNow(bool urgent) {
    m_pending = false;
    m_timer.stop();
    m_sinceLast.start();
    m_publish(urgent);
}

bool ViewBatcher::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::FocusIn:
            flush();
            break;
        case QEvent::Timer:
            // The view's autoscroll while a selection is dragged; its other timers must not undo the
            // batching.
            if (QGuiApplication::mouseButtons() != Qt::NoButton) flush();
            break;
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) flush();
            break;
        default:
            break;
    }
    return false;
}
