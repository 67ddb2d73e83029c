#include "platform/app/whenframed.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace WhenFramed {

namespace {

constexpr int kNoFrameMs = 1000;

class Watch : public QObject {
public:
    Watch(QWidget* window, std::function<void()> then)
        : QObject(window), m_window(window), m_then(std::move(then)) {
        window->installEventFilter(this);
        if (QWindow* handle = window->windowHandle()) handle->installEventFilter(this);
        QTimer::singleShot(kNoFrameMs, this, [this] { finish(); });
        look();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Expose:
            case QEvent::Paint:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
                if (!m_lookQueued) {
                    m_lookQueued = true;
                    QMetaObject::invokeMethod(this, &Watch::look, Qt::QueuedConnection);
                }
                break;
            case QEvent::Hide:
                m_then = nullptr;
                deleteLater();
                break;
            default:
                break;
        }
        return false;
    }

private:
    void look() {
        m_lookQueued = false;
        const bool headless = QGuiApplication::platformName() == QStringLiteral("offscreen");
        if (headless || m_window->frameGeometry() != m_window->geometry()) finish();
    }

    void finish() {
        if (!m_then) return;
        m_window->removeEventFilter(this);
        if (QWindow* handle = m_window->windowHandle()) handle->removeEventFilter(this);
        deleteLater();
        std::exchange(m_then, nullptr)();
    }

    QWidget* m_window;
    std::function<void()> m_then;
    bool m_lookQueued = false;
};

}  // namespace

void call(QWidget* window, std::function<void()> then) { new Watch(window, std::move(then)); }

}  // namespace WhenFramed
