#include "platform/app/pointerhider.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

PointerHider::PointerHider(QWidget* window, int idleMs) : QObject(window), m_window(window) {
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &PointerHider::hide);
}

void PointerHider::setEnabled(bool on) {
    if (on == m_enabled) return;
    m_enabled = on;
    if (on) {
        // Motion over any control of the window counts: each is told to report it, buttons held or not.
        qApp->installEventFilter(this);
        m_window->setMouseTracking(true);
        for (QWidget* child : m_window->findChildren<QWidget*>()) child->setMouseTracking(true);
        m_idle.start();
    } else {
        qApp->removeEventFilter(this);
        m_idle.stop();
        reveal();
    }
}

bool PointerHider::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::Enter:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window) {
                reveal();
                m_idle.start();
            }
            break;
        default:
            break;
    }
    return false;
}

void PointerHider::hide() {
    if (m_hidden || !m_enabled) return;
    m_hidden = true;
    // On the window, which its controls inherit; none sets a pointer of its own.
    m_window->setCursor(Qt::BlankCursor);
}

void PointerHider::reveal() {
    if (!m_hidden) return;
    m_hidden = false;
    m_window->unsetCursor();
}
