#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <random>

#include "accessibleevents.h"
#include "eventually.h"
#include "platform/controls/keycodes.h"
#include "platform/controls/listbox.h"
#include "platform/controls/listboxaccessible.h"

namespace {

QStringList rowsOf(int n) {
    QStringList rows;
    for (int i = 0; i < n; ++i) rows << QStringLiteral("row%1@c:\\").arg(i, 6, 10, QLatin1Char('0'));
    return rows;
}

// A shown list box of n rows "row000000@c:\" and up, caught up with its items.
struct ShownList {
    explicit ShownList(int n) {
        list.resize(300, 200);
        for (const QString& row : rowsOf(n)) list.addItem(row);
        list.show();
        list.catchUp();
        QCoreApplication::processEvents();
    }
    QPoint centreOf(int row) const { return list.visualRect(list.model()->index(row, 0)).center(); }
    QList<int> selected() const {
        QList<int> rows;
        for (int i = 0; i < list.count(); ++i)
            if (list.isSelected(i)) rows << i;
        return rows;
    }
    ListBox list;
};

}  // namespace

// "." is 46 in Qt's key numbering, the classic code of Delete; only Delete may give 46.
TEST(ListBoxTest, KeysGiveTheirClassicCodes) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
    } cases[] = {
        {Qt::Key_Delete, {}, 46},
        {Qt::Key_Delete, Qt::KeypadModifier, 46},
        {Qt::Key_Period, {}, 190},
        {Qt::Key_Period, Qt::KeypadModifier, 110},
        {Qt::Key_Comma, Qt::KeypadModifier, 110},
        {Qt::Key_Insert, {}, 45},
        {Qt::Key_Left, {}, 37},
        {Qt::Key_Up, {}, 38},
        {Qt::Key_Right, {}, 39},
        {Qt::Key_Down, {}, 40},
        {Qt::Key_A, {}, 65},
        {Qt::Key_A, Qt::ShiftModifier, 65},
        {Qt::Key_Z, {}, 90},
        {Qt::Key_5, {}, 53},
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_Return, {}, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, {}, 27},
        {Qt::Key_Space, {}, 32},
        {Qt::Key_Backspace, {}, 8},
        {Qt::Key_F1, {}, 112},
        {Qt::Key_Home, {}, 36},
        {Qt::Key_PageDown, {}, 34},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Greater, Qt::ShiftModifier, 190},
        {Qt::Key_Eacute, {}, 0},
    };
    ListBox list;
    QSignalSpy codes(&list, &ListBox::keyDown);
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        codes.clear();
        QTest::keyClick(&list, c.key, c.modifiers);
        ASSERT_GE(codes.size(), 1);  // a modifier key goes down first and has its own code
        EXPECT_EQ(codes.last()[0].toInt(), c.code);
    }
    // Every other key, from the keypad or not, stays clear of 46.
    for (int key = 0x20; key <= 0xff; ++key) {
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
            const QKeyEvent event(QEvent::KeyPress, key, modifiers);
            EXPECT_NE(KeyCodes::of(&event), KeyCodes::Delete) << key;
        }
    }
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key) {
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeypadModifier);
        if (key != Qt::Key_Delete) {
            EXPECT_NE(KeyCodes::of(&event), KeyCodes::Delete) << key;
        }
    }
}

// The lists delete their selection on key code 46; "." and the keypad's "." must leave it alone.
TEST(ListBoxTest, PeriodsDeleteNothingAndDeleteDoes) {
    ShownList shown(5);
    ListBox& list = shown.list;
    QObject::connect(&list, &ListBox::keyDown, &list, [&list](int code) {
        if (code == 46) list.takeSelected();
    });
    list.setSelected(1, true);
    list.setSelected(3, true);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Period);
    QTest::keyClick(&list, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(&list, '.');
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(shown.selected(), (QList<int>{1, 3}));
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1), "row000002@c:\\");
}

// Extended selection by mouse and keyboard lands on the items under the pointer, scrolled or not.
TEST(ListBoxTest, MouseAndKeyboardSelectTheRowsShown) {
    ShownList shown(1000);
    ListBox& list = shown.list;
    QWidget* viewport = list.viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, shown.centreOf(2));
    EXPECT_EQ(shown.selected(), QList<int>{2});
    EXPECT_EQ(list.focusedIndex(), 2);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, shown.centreOf(5));
    EXPECT_EQ(shown.selected(), (QList<int>{2, 3, 4, 5}));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, shown.centreOf(3));
    EXPECT_EQ(shown.selected(), (QList<int>{2, 4, 5}));

    // A drag selects the rows it passes over, and only those.
    QTest::mousePress(viewport, Qt::LeftButton, {}, shown.centreOf(6));
    QTest::mouseMove(viewport, shown.centreOf(8));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, shown.centreOf(8));
    EXPECT_EQ(shown.selected(), (QList<int>{6, 7, 8}));

    QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list.focusedIndex(), 9);
    EXPECT_TRUE(list.isSelected(9));

    // Far down the list: the row clicked is the row that is selected.
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.focusedIndex(), 999);
    EXPECT_EQ(shown.selected(), QList<int>{999});
    EXPECT_GT(list.verticalScrollBar()->value(), 900);
    // Less than a page from the end, Page Down goes to the last row.
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_PageDown);
    EXPECT_EQ(list.focusedIndex(), 999);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, 2));
    const int top = list.verticalScrollBar()->value();
    EXPECT_EQ(shown.selected(), QList<int>{top});
    EXPECT_EQ(list.indexAt(shown.centreOf(top + 3)).row(), top + 3);

    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list.items().selectedCount(), 1000);
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(shown.selected(), QList<int>{0});
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
}

// Keeping the view current costs the rows on screen, not the rows in the list.
TEST(ListBoxTest, PaintsOnlyTheRowsOnScreen) {
    ShownList shown(100'000);
    ListBox& list = shown.list;
    const int page = list.viewport()->height() / list.visualRect(list.model()->index(0, 0)).height() + 1;
    list.resetWork();
    for (const QString& row : rowsOf(50'000)) list.addItem(QStringLiteral("more ") + row);
    list.catchUp();
    list.viewport()->repaint();
    EXPECT_EQ(list.shownCount(), 150'000);
    EXPECT_EQ(list.work().publishes, 1);
    EXPECT_LE(list.work().rowsPainted, page);
    EXPECT_EQ(list.work().selectionRows, 0);

    list.scrollTo(list.model()->index(120'000, 0), QAbstractItemView::PositionAtTop);
    list.resetWork();
    list.viewport()->repaint();
    EXPECT_LE(list.work().rowsPainted, page);
    EXPECT_EQ(list.indexAt(shown.centreOf(120'000)).row(), 120'000);
}

// A tool that reads every row of a long list leaves only the last few thousand row objects behind, and the
// focused row's among them; a row asked for again reads as before.
TEST(ListBoxTest, ReadingEveryRowThroughAccessibilityKeepsFewRowObjects) {
    ShownList shown(3 * int(ListBoxAccessible::kKeptRows));
    ListBox& list = shown.list;
    list.setFocusedIndex(5);
    list.catchUp();
    auto* box = static_cast<ListBoxAccessible*>(QAccessible::queryAccessibleInterface(&list));
    const QAccessible::Id focused = QAccessible::uniqueId(box->child(5));
    const QAccessible::Id first = QAccessible::uniqueId(box->child(0));
    for (int i = 0; i < box->childCount(); ++i)
        ASSERT_EQ(box->child(i)->text(QAccessible::Name), list.item(i));
    EXPECT_LE(box->keptRowCount(), ListBoxAccessible::kKeptRows);
    EXPECT_NE(QAccessible::accessibleInterface(focused), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr);
    EXPECT_EQ(box->child(0)->text(QAccessible::Name), list.item(0));
    EXPECT_EQ(box->indexOfChild(box->child(0)), 0);
}

// What an assistive tool sees: one child per row, each readable and selectable, through the table too.
TEST(ListBoxTest, EveryRowIsReadableAndSelectableThroughAccessibility) {
    ShownList shown(2000);
    ListBox& list = shown.list;
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::List);
    ASSERT_EQ(box->childCount(), list.count());
    for (int i = 0; i < box->childCount(); ++i) {
        QAccessibleInterface* row = box->child(i);
        ASSERT_NE(row, nullptr) << i;
        ASSERT_EQ(row->text(QAccessible::Name), list.item(i)) << i;
        ASSERT_EQ(box->indexOfChild(row), i);
    }

    QAccessibleTableInterface* table = box->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 2000);
    EXPECT_TRUE(table->selectRow(1500));
    EXPECT_TRUE(list.isSelected(1500));
    EXPECT_TRUE(table->isRowSelected(1500));
    EXPECT_EQ(table->selectedRows(), QList<int>{1500});
    QAccessibleInterface* cell = table->cellAt(1500, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->state().selected);
    EXPECT_TRUE(cell->tableCellInterface()->isSelected());
    EXPECT_TRUE(table->unselectRow(1500));
    EXPECT_FALSE(list.isSelected(1500));

    // Rows can also be toggled and focused by their own actions.
    QAccessibleInterface* row = box->child(7);
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(list.isSelected(7));
    row->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(list.focusedIndex(), 7);

    // Rows stand for places in the list: after an insert above, row 0 reads the new first item; rows past
    // a shrunken end are gone.
    list.addItem("a first@c:\\");
    list.catchUp();
    EXPECT_EQ(box->child(0)->text(QAccessible::Name), "a first@c:\\");
    EXPECT_EQ(box->childCount(), 2001);
    const QAccessible::Id last = QAccessible::uniqueId(box->child(2000));
    for (int i = 0; i < 10; ++i) list.removeItem(0);
    list.catchUp();
    EXPECT_EQ(box->childCount(), 1991);
    EXPECT_EQ(QAccessible::accessibleInterface(last), nullptr);
    EXPECT_EQ(box->child(1991), nullptr);
    EXPECT_EQ(box->child(0)->text(QAccessible::Name), list.item(0));
}

// Adds merge in lots: the focus and the selection stay on their items whatever sorts before, after or equal
// to them, through lots small and large (a large list takes larger ones).
TEST(ListBoxTest, AddsKeepFocusAndSelectionOnTheirItems) {
    // Large enough that its lots gather in sorted runs that merge before they go in.
    ShownList shown(40000);
    ListBox& list = shown.list;
    list.setFocusedIndex(20000);
    list.setSelected(20000, true);
    list.setSelected(10, true);
    const QString focused = list.item(20000);
    QStringList adds;
    // Before, equal to and after the focused item, in no order, and more than one lot's worth.
    for (int i = 0; i < 5000; ++i)
        adds << QStringLiteral("row%1@c:\\").arg((i * 7919) % 50000, 6, 10, QLatin1Char('0'));
    adds << focused << focused;
    for (const QString& add : adds) list.addItem(add);
    ASSERT_EQ(list.count(), 40000 + adds.size());
    // Equal items added come after the one that was there, unselected.
    EXPECT_EQ(list.item(list.focusedIndex()), focused);
    EXPECT_TRUE(list.isSelected(list.focusedIndex()));
    EXPECT_EQ(list.item(list.focusedIndex() + 1), focused);
    EXPECT_FALSE(list.isSelected(list.focusedIndex() + 1));
    int before = 0;
    for (const QString& add : adds) before += add < focused ? 1 : 0;
    EXPECT_EQ(list.focusedIndex(), 20000 + before);
    EXPECT_EQ(list.item(list.focusedIndex() - 1) <= focused, true);
    for (int i = 1; i < list.count(); ++i)
        ASSERT_LE(SortedStrings::compare(list.items().utf8At(i - 1), list.items().utf8At(i)), 0) << i;
    int selected = 0;
    for (int i = 0; i < list.count(); ++i) selected += list.isSelected(i) ? 1 : 0;
    EXPECT_EQ(selected, 2);

    // Entries moved in from the other list come whole; one equal to the focused item goes after it too.
    SortedStrings moved;
    moved.insert(focused);
    moved.insert(QStringLiteral("row000000@c:\\"));
    const int focusedBefore = list.focusedIndex();
    list.addAll(std::move(moved));
    EXPECT_EQ(list.focusedIndex(), focusedBefore + 1);
    EXPECT_TRUE(list.isSelected(list.focusedIndex()));
}

// Adds gathered in sorted lots come out in the order one insert after another gives, for texts that differ
// only in case, begin one another, or share their first eight bytes.
TEST(ListBoxTest, LotsSortAsSingleInsertsDo) {
    const QStringList kinds = {"",         "a",        "A",         "ab",        "AB",         "aB@c:\\",
                               "abcdefgh", "ABCDEFGH", "abcdefghi", "abcdefgH",  "abcdefgh@c", "b",
                               "é",        "É",        "a\u0001",   "zzzzzzzzz", "Zzzzzzzz"};
    std::mt19937 rng(5);
    ListBox list;
    SortedStrings expected;
    for (int i = 0; i < 3000; ++i) {
        const QString& text = kinds[int(rng() % kinds.size())];
        list.addItem(text);
        expected.insert(text);
    }
    ASSERT_EQ(list.count(), expected.count());
    for (int i = 0; i < list.count(); ++i) ASSERT_EQ(list.item(i), expected.at(i)) << i;
}

// A large list takes its adds in lots that go in a slice at a time while more adds come, and drains what
// waits through the event loop once they stop: the view only ever shows a sorted list, the count includes
// what waits, a key press finds the view current, and the result is what one insert after another gives,
// with the focus and selection on their items.
TEST(ListBoxTest, LargeListsMergeLotsBySlicesAndDrainWhenAddsStop) {
    ShownList shown(80000);
    ListBox& list = shown.list;
    list.setFocusedIndex(40000);
    list.setSelected(40000, true);
    const QString focused = list.item(40000);
    SortedStrings expected;
    list.items().forEach([&](QByteArrayView utf8) { expected.insertUtf8(utf8); });
    std::mt19937 rng(11);
    const auto add = [&](const QString& text) {
        list.addItem(text);
        expected.insert(text);
    };
    // Enough for lots of ten thousand and more, each in slices; equal texts and the focused one among them.
    for (int i = 0; i < 60000; ++i) {
        add(QStringLiteral("row%1@c:\\").arg(int(rng() % 120000), 6, 10, QLatin1Char('0')));
        if (i % 7919 == 0) add(focused);
        if (i % 5000 == 4999) {
            // The event loop runs now and then, as a search's yields let it; the rows shown are read
            // through the model, which does not merge what waits.
            QCoreApplication::processEvents();
            const int rows = list.model()->rowCount();
            EXPECT_LE(rows, list.count());
            QString previous;
            for (int row = 0; row < rows; row += 997) {
                const QString text = list.model()->index(row, 0).data().toString();
                EXPECT_LE(SortedStrings::compare(previous.toUtf8(), text.toUtf8()), 0) << row;
                previous = text;
            }
        }
    }
    EXPECT_EQ(list.count(), expected.count());
    ASSERT_LT(list.shownCount(), list.count());
    // A screen reader reads the rows shown, as shown: reading one merges nothing that waits.
    const qint64 merges = list.work().merges;
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&list)->child(list.shownCount() - 1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), list.model()->index(list.shownCount() - 1, 0).data().toString());
    EXPECT_FALSE(row->state().invalid);
    EXPECT_EQ(list.work().merges, merges);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.shownCount() == list.count(); }, 5000));
    for (int i = 0; i < list.count(); ++i) ASSERT_EQ(list.item(i), expected.at(i)) << i;
    EXPECT_EQ(list.item(list.focusedIndex()), focused);
    EXPECT_TRUE(list.isSelected(list.focusedIndex()));
    EXPECT_FALSE(list.isSelected(list.focusedIndex() + 1));

    // Adds left waiting, then a key: the view is current before the key moves the focus.
    for (int i = 0; i < 20000; ++i)
        add(QStringLiteral("new%1@c:\\").arg(int(rng() % 100000), 6, 10, QLatin1Char('0')));
    ASSERT_LT(list.shownCount(), list.count());
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.shownCount(), list.count());
    EXPECT_EQ(list.focusedIndex(), list.count() - 1);
}

// Adds that trickle in, too few to fill a lot and too close together for the list to call them done, still
// show within about half a second.
TEST(ListBoxTest, AddsThatTrickleInStillShow) {
    ShownList shown(80000);
    ListBox& list = shown.list;
    list.addItem(QStringLiteral("first trickled@c:\\"));
    QElapsedTimer clock;
    clock.start();
    int added = 1;
    while (clock.elapsed() < 3000 && list.shownCount() < 80001) {
        QTest::qWait(5);
        list.addItem(QStringLiteral("trickled %1@c:\\").arg(added++));
    }
    EXPECT_GE(list.shownCount(), 80001) << "after " << clock.elapsed() << " ms";
}

// A row the view still shows after its item went (the removal shows at the next publish) takes no action
// from a screen reader: the focus and selection stay on items that are there.
TEST(ListBoxTest, ARowGoneFromTheItemsTakesNoActionThroughAccessibility) {
    ShownList shown(10);
    ListBox& list = shown.list;
    const int focused = list.focusedIndex();
    list.removeItem(9);
    ASSERT_EQ(list.shownCount(), 10);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&list)->child(9);
    ASSERT_NE(row, nullptr);
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Focusing catches the view up, which removes the row's interface: it is not used after.
    row->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(list.focusedIndex(), focused);
    EXPECT_EQ(list.items().selectedCount(), 0);
    list.addItem(QStringLiteral("zzz@c:\\"));
    EXPECT_EQ(list.focusedIndex(), focused);
}

// A key that moves the focus previews the entry it lands on, as a click does; one that leaves the focus where
// it was (Up on the first row) previews nothing.
TEST(ListBoxTest, AKeyThatMovesTheFocusClicksItsEntry) {
    ShownList shown(3);
    ListBox& list = shown.list;
    list.setFocusedIndex(0);
    list.catchUp();
    list.setFocus();
    QSignalSpy clicks(&list, &ListBox::click);
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.focusedIndex(), 1);
    EXPECT_EQ(clicks.count(), 1);
}

// A focused list with no row to show the focus by (empty, or none current) shows it around itself, in rings
// of black and white that any colour behind sets apart; unfocused, nothing is drawn there.
TEST(ListBoxTest, TheFocusShowsOnAnEmptyList) {
    QWidget window;
    auto* list = new ListBox(&window);
    auto* other = new ListBox(&window);
    list->setGeometry(0, 0, 100, 100);
    other->setGeometry(0, 110, 100, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto corner = [&] { return list->viewport()->grab().toImage().pixel(0, 0); };
    list->setFocus();
    EXPECT_EVENTUALLY_EQ(corner(), QColor(Qt::black).rgb(), 2000);
    EXPECT_EQ(list->viewport()->grab().toImage().pixel(1, 1), QColor(Qt::white).rgb());
    other->setFocus();
    EXPECT_EVENTUALLY(corner() != QColor(Qt::black).rgb(), 2000);
}

// With a screen reader running, it is told of the rows each change adds or takes away (rows come and go at
// the end, and each row reads the item now at its place), and of the row the focus moves to, by its name.
TEST(ListBoxTest, AScreenReaderIsToldOfRowsAddedAndRemovedAndOfTheFocusedRow) {
    const AccessibleEvents told;
    ASSERT_TRUE(AccessibleEvents::isActive());
    QWidget window;
    auto* list = new ListBox(&window);
    list->setGeometry(0, 0, 300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(list);

    using Change = QAccessibleTableModelChangeEvent;
    const struct {
        const char* what;
        std::function<void()> change;
        Change::ModelChangeType type;
        int firstRow, lastRow;
    } changes[] = {
        {"three added",
         [&] {
             for (const char* item : {"d@c:\\", "b@c:\\", "f@c:\\"}) list->addItem(item);
         },
         Change::RowsInserted, 0, 2},
        {"one sorted first", [&] { list->addItem(QStringLiteral("a@c:\\")); }, Change::RowsInserted, 3, 3},
        {"two taken",
         [&] {
             list->setSelected(1, true);
             list->setSelected(2, true);
             (void)list->takeSelected();
         },
         Change::RowsRemoved, 2, 3},
        {"all taken", [&] { list->clear(); }, Change::RowsRemoved, 0, 1},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const qsizetype before = told.of(list, QAccessible::TableModelChanged).size();
        c.change();
        list->catchUp();
        const auto said = told.of(list, QAccessible::TableModelChanged).mid(before);
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said[0].change, c.type);
        EXPECT_EQ(said[0].firstRow, c.firstRow);
        EXPECT_EQ(said[0].lastRow, c.lastRow);
        ASSERT_EQ(box->childCount(), list->count());
        for (int row = 0; row < list->count(); ++row)
            EXPECT_EQ(box->child(row)->text(QAccessible::Name), list->item(row));
    }

    for (const char* item : {"a@c:\\", "b@c:\\", "c@c:\\", "d@c:\\"}) list->addItem(item);
    list->setFocusedIndex(0);
    list->catchUp();
    const struct {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_Down, 1}, {Qt::Key_End, 3}, {Qt::Key_Up, 2}, {Qt::Key_Home, 0}};
    for (const auto& m : moves) {
        SCOPED_TRACE(QKeySequence(m.key).toString().toStdString());
        QTest::keyClick(list, m.key);
        const auto focus = told.of(list, QAccessible::Focus);
        ASSERT_FALSE(focus.isEmpty());
        EXPECT_EQ(focus.last().child, m.row);
        EXPECT_EQ(focus.last().name, list->item(m.row));
    }
}
