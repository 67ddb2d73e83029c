#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "platform/controls/button.h"

namespace {

double luminance(QColor c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    return dark;
}

}  // namespace

// The focus of a flat button is seen on a dark desktop as on a light one: its border stands out from the
// button at the contrast the accessibility guidelines ask of a control's outline (3:1).
TEST(FlatButton, FocusStandsOutOnDarkAndLightPalettes) {
    for (const QPalette& palette : {darkPalette(), QApplication::palette()}) {
        QWidget window;
        window.setPalette(palette);
        auto* layout = new QVBoxLayout(&window);
        auto* first = new Button(QStringLiteral("Loop Sound"));
        auto* second = new Button(QStringLiteral("Play Next   >>>"));
        for (Button* b : {first, second}) {
            b->setFlatLook(true);
            layout->addWidget(b);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        second->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(second->hasFocus());
        const QImage focused = second->grab().toImage();
        const QImage plain = first->grab().toImage();
        const QColor inside = focused.pixelColor(focused.width() / 2, 3);
        const QColor edge = focused.pixelColor(0, focused.height() / 2);
        EXPECT_GE(contrast(edge, inside), 3.0)
            << edge.name().toStdString() << " on " << inside.name().toStdString();
        // And it is told apart from a button without the focus.
        EXPECT_NE(edge, plain.pixelColor(0, plain.height() / 2));
        EXPECT_EQ(focused.size(), plain.size());
    }
}
