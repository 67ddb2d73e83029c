/*
 * Checks that the list maker's main window and its Options dialog present themselves to assistive
 * technology as windows with the expected titles. It also checks that nine main-window controls
 * report the listed accessible names, and that every visible, focusable control in either window
 * has a non-blank name.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>

#include "corvanta/frmcorvanta.h"
#include "corvanta/frmsaveas.h"
#include "testutils.h"

namespace {

// Gives the marker (none) when no accessible interface exists, so an equality failure shows that
// case instead of an empty name.
QString nameOf(QObject* object) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(QAccessible::Name) : QStringLiteral("(none)");
}

// Every control that takes the focus and can be seen carries a name a screen reader can say.
void expectEveryFocusableControlNamed(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A control with a focus proxy passes its focus on, so the name that matters is the
        // proxy's.
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window) || w->focusProxy()) continue;
        EXPECT_FALSE(nameOf(w).trimmed().isEmpty()) << w->metaObject()->className();
    }
}

}  // namespace

TEST(CorvantaAccessibility, WindowsAreFramesAndEveryControlIsNamed) {
    SandBox box;
    EnvGuard drive("DRIVE_C", QFile::encodeName(box.path()));
    frmCorvanta w;
    w.show();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Corvanta - 1.0.5");

    const struct {
        QWidget* control;
        const char* name;
    } named[] = {{w.Text1, "Pattern"},    {w.Drive1, "Drive"},     {w.Dir1, "Folders"},
                 {w.File1, "Files"},      {w.List1, "List 1"},     {w.List2, "List 2"},
                 {w.btnSearch, "Search"}, {w.btnMove, "Move >>>"}, {w.chkSounds, "Play sounds"}};
    for (const auto& c : named) EXPECT_EQ(nameOf(c.control), c.name);
    expectEveryFocusableControlNamed(&w);

    frmSaveAs options(*w.List2, &w);
    options.show();
    QAccessibleInterface* optionsWindow = QAccessible::queryAccessibleInterface(&options);
    EXPECT_EQ(optionsWindow->role(), QAccessible::Window);
    EXPECT_EQ(optionsWindow->text(QAccessible::Name), "Options");
    expectEveryFocusableControlNamed(&options);
}
