#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Hides the pointer over a window after a while without motion, and shows it again at the next motion or
// click, as players do over a full-screen show. Off until enabled.
class PointerHider : public QObject {
    Q_OBJECT
public:
    explicit PointerHider(QWidget* window, int idleMs = kIdleMs);
    static constexpr int kIdleMs = 2000;

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    bool isHidden() const { return m_hidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hide();
    void reveal();

    QWidget* m_window;
    QTimer m_idle;
    bool m_enabled = false;
    bool m_hidden = false;
};
