#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include "eventually.h"
#include "platform/app/fixedwindow.h"

// Failures show rectangles as numbers.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace {

constexpr int kWaitMs = 10000;

// Two monitors of different sizes side by side, the smaller one second: the headless platform makes them from
// a file named before the application starts, and main() starts it. Its frames are left out: it shifts a
// framed window by the frame's width once it has been in full screen, where no window manager would.
struct TwoMonitors {
    QTemporaryDir dir;
    TwoMonitors() {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (!platform.isEmpty() && platform != "offscreen") return;  // a real display was asked for
        QFile config(dir.filePath(QStringLiteral("screens.json")));
        if (!config.open(QIODevice::WriteOnly)) return;
        config.write(R"({"windowFrameMargins": false, "screens": [
            {"name": "big", "x": 0, "y": 0, "width": 1920, "height": 1080},
            {"name": "small", "x": 1920, "y": 0, "width": 1280, "height": 1024}]})");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    }
};
const TwoMonitors twoMonitors;

QScreen* screen(int index) { return QGuiApplication::screens().value(index); }

// A window as both programs make theirs, counting the calls that say it is placed.
struct Window {
    QWidget widget{nullptr, FixedWindow::flags()};
    int placed = 0;
    void showMaximized() {
        placed = 0;
        FixedWindow::showMaximized(&widget, [this] { ++placed; });
    }
};

// The window fills the free area of the given screen and cannot be resized.
void expectFitted(const QWidget& window, const QScreen* on) {
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EVENTUALLY_EQ(window.frameGeometry(), on->availableGeometry(), kWaitMs);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

}  // namespace

// A window opens where the user is working, sized to that monitor: sized from the first one, a window on a
// smaller second one runs off its edges.
TEST(FixedWindow, OpensFittedOnTheMonitorUnderThePointer) {
    if (QGuiApplication::screens().size() < 2) GTEST_SKIP() << "one screen on the platform asked for";
    const struct {
        QPoint pointer;
        int screen;
    } cases[] = {{{1920 + 640, 500}, 1}, {{200, 200}, 0}, {{1920 + 1279, 1023}, 1}, {{3300, 1200}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at " << c.pointer.x() << "," << c.pointer.y());
        QCursor::setPos(c.pointer);
        Window window;
        window.showMaximized();
        EXPECT_EVENTUALLY(window.placed > 0, kWaitMs);
        EXPECT_EQ(window.placed, 1);
        expectFitted(window.widget, screen(c.screen));
        EXPECT_EQ(window.widget.screen(), screen(c.screen));
    }
}

// F11 fills the monitor the window is on, whichever the pointer is over, and F11 again brings back the window
// as it opens, whether it opened in full screen (--fullscreen) or not.
TEST(FixedWindow, FullScreenFillsItsMonitorAndComesBackAsItOpened) {
    if (QGuiApplication::screens().size() < 2) GTEST_SKIP() << "one screen on the platform asked for";
    const struct {
        int screen;
        bool startFullScreen;
        QPoint pointerAtF11;  // where the pointer is when full screen is asked for again
    } cases[] = {{1, false, {10, 10}}, {0, false, {1920 + 10, 10}}, {1, true, {10, 10}}, {0, true, {10, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "monitor " << c.screen << (c.startFullScreen ? ", started full" : ""));
        const QScreen* on = screen(c.screen);
        QCursor::setPos(on->geometry().center());
        Window window;
        if (c.startFullScreen) {
            FixedWindow::showFullScreen(&window.widget);
            window.widget.show();
            EXPECT_EVENTUALLY_EQ(window.widget.geometry(), on->geometry(), kWaitMs);
        }
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            window.showMaximized();
            EXPECT_EVENTUALLY(window.placed > 0, kWaitMs);
            expectFitted(window.widget, on);
            QCursor::setPos(c.pointerAtF11);
            FixedWindow::showFullScreen(&window.widget);
            EXPECT_TRUE(window.widget.isFullScreen());
            EXPECT_EVENTUALLY_EQ(window.widget.geometry(), on->geometry(), kWaitMs);
        }
    }
}
