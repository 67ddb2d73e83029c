// The least a Qt Widgets program does to show a window: one maximized window, painted green, and nothing
// else. bench/playerstart.sh times it as the floor that Qt sets for the player's start on this machine.
//   qtfloor [--quit] [PICTURE]
// With --quit it ends once its window is painted: the whole process of a Qt program that shows a window
// (search_bench times it offscreen beside the list maker's). With PICTURE, the least a Qt program does to
// answer a key with a picture: Right reads PICTURE through Qt's image reader, as the player reads its
// pictures, and paints it at the window's corner over the green.
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {

class Green : public QWidget {
public:
    Green(QString picture, bool quit) : m_picture(std::move(picture)), m_quit(quit) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 255, 0));
        if (!m_shown.isNull()) painter.drawImage(0, 0, m_shown);
        if (m_quit) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) close();
        if (event->key() != Qt::Key_Right || m_picture.isEmpty()) return;
        m_shown = QImageReader(m_picture).read();
        update();
    }

private:
    const QString m_picture;
    const bool m_quit;
    QImage m_shown;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool quit = argc > 1 && QByteArray(argv[1]) == "--quit";
    const int pictureAt = quit ? 2 : 1;
    Green window(argc > pictureAt ? QString::fromLocal8Bit(argv[pictureAt]) : QString(), quit);
    window.showMaximized();
    return app.exec();
}
