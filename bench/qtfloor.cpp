// The least a Qt Widgets program does to show a window: one maximized window, painted green, and nothing
// else. bench/playerstart.sh times it as the floor that Qt sets for the player's start on this machine.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Green : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 255, 0)); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Green window;
    window.showMaximized();
    return app.exec();
}
