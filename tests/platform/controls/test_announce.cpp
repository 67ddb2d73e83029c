#include <gtest/gtest.h>

#include <QAccessible>
#include <QPushButton>

#include "accessibleevents.h"
#include "platform/controls/announce.h"

// With a screen reader running, each text described is told once on the bus as a change of the control's
// description, and the control reads that text when the screen reader asks: a step shown again with the same
// picture and sound is said again, not passed over as no change.
TEST(Announce, EachDescriptionIsToldOnceAsItIsAndARepeatIsToldAgain) {
    const AccessibleEvents told;
    ASSERT_TRUE(AccessibleEvents::isActive());
    QPushButton control(QStringLiteral("Play Next   >>>"));
    const QString steps[] = {
        QStringLiteral("Picture c:\\red.bmp, sound c:\\ding.wav"),
        QStringLiteral("Picture c:\\red.bmp, sound c:\\ding.wav"),  // the same step repeated
        QStringLiteral("Picture c:\\blue.bmp could not be shown, sound c:\\ding.wav"),
        QStringLiteral("Picture c:\\red.bmp, sound c:\\ding.wav"),
    };
    for (qsizetype i = 0; i < qsizetype(std::size(steps)); ++i) {
        SCOPED_TRACE(i);
        Announce::describe(&control, steps[i]);
        const auto changes = told.of(&control, QAccessible::DescriptionChanged);
        ASSERT_EQ(changes.size(), i + 1);
        EXPECT_EQ(changes.last().description, steps[i]);
        EXPECT_EQ(changes.last().child, -1);
        EXPECT_EQ(changes.last().name, "Play Next   >>>");
    }
}

// Without a screen reader the text is still the control's description, for one that starts later, and
// nothing is told; a control that is gone is passed over.
TEST(Announce, WithoutAScreenReaderTheDescriptionIsKept) {
    ASSERT_FALSE(QAccessible::isActive());
    QPushButton control(QStringLiteral("Loop Sound"));
    for (const char* text : {"Picture c:\\red.bmp", "Picture c:\\red.bmp", "Picture c:\\blue.bmp"}) {
        SCOPED_TRACE(text);
        Announce::describe(&control, QString::fromUtf8(text));
        EXPECT_EQ(control.accessibleDescription(), QString::fromUtf8(text));
    }
    Announce::describe(nullptr, QStringLiteral("Picture c:\\red.bmp"));
}
