// Times list editing on the main window with many entries: list_bench [COUNT]
// Fills the first list, moves everything across and back by selection, deletes by selection, and reports the
// memory the entries take against their text.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "corvanta/frmcorvanta.h"

namespace {

std::vector<ListBox*> lists;

// Runs one step and lets both views catch up inside the measured time: published, laid out and painted.
// Prints the time with the views' work in the step: batches published, rows painted, and rows whose
// selection was copied between view and items.
template <typename F>
void timed(const char* what, F&& f) {
    for (ListBox* list : lists) list->resetWork();
    QElapsedTimer clock;
    clock.start();
    f();
    for (ListBox* list : lists) {
        list->catchUp();
        list->viewport()->repaint();
    }
    QCoreApplication::processEvents();
    const qint64 ms = clock.elapsed();
    ListBox::Work work;
    for (ListBox* list : lists) {
        work.publishes += list->work().publishes;
        work.rowsPainted += list->work().rowsPainted;
        work.selectionRows += list->work().selectionRows;
    }
    std::printf("%-34s %6lld ms   view: %lld publishes, %lld rows painted, %lld selection rows\n", what,
                static_cast<long long>(ms), static_cast<long long>(work.publishes),
                static_cast<long long>(work.rowsPainted), static_cast<long long>(work.selectionRows));
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    frmCorvanta window;
    window.start();
    // Shown at a common screen's size, so the views lay out and paint as they would for a user.
    window.resize(1920, 1080);
    window.show();
    lists = {window.List1, window.List2};
    QCoreApplication::processEvents();
    const long emptyKiB = residentKiB();

    std::mt19937 random(7);
    qint64 textBytes = 0;
    timed("add one by one", [&] {
        for (int i = 0; i < count; ++i) {
            const QString entry = QStringLiteral("IMG_%1.jpg@c:\\Users\\me\\Pictures\\Album %2")
                                      .arg(random() % 10'000'000)
                                      .arg(random() % 5000);
            textBytes += entry.size();
            window.List1->addItem(entry);
        }
        window.List1->count();
    });
    std::printf("%-34s %6ld KiB for %lld KiB of text (%.2fx), after the view caught up\n",
                "memory of the entries", residentKiB() - emptyKiB, static_cast<long long>(textBytes / 1024),
                (residentKiB() - emptyKiB) * 1024.0 / textBytes);
    // A small change to a large list costs what changed plus what is on screen.
    timed("add 1,000 to the full list", [&] {
        for (int i = 0; i < 1000; ++i) window.List1->addItem(QStringLiteral("more_%1.jpg@c:\\Extra").arg(i));
    });
    timed("End key in list 1", [&] {
        window.List1->setFocus();
        QTest::keyClick(window.List1, Qt::Key_End);
    });
    timed("Move All>>>", [&] { window.btnMoveAll->click(); });
    timed("select all in list 2 (Ctrl+A)", [&] {
        window.List2->setFocus();
        QTest::keyClick(window.List2, Qt::Key_A, Qt::ControlModifier);
    });
    timed("<<< Remove (all selected)", [&] { window.btnRemove->click(); });
    auto deleteKey = [&] {
        window.List1->setFocus();
        QTest::keyClick(window.List1, Qt::Key_Delete);
    };
    timed("select the first half (one range)", [&] {
        for (int i = 0; i < window.List1->count() / 2; ++i) window.List1->setSelected(i, true);
    });
    timed("Delete key", deleteKey);
    timed("select 1,000 scattered items", [&] {
        for (int i = 0; i < 1000; ++i) window.List1->setSelected(int(random() % window.List1->count()), true);
    });
    timed("Delete key", deleteKey);
    timed("select every other item", [&] {
        for (int i = 0; i < window.List1->count(); i += 2) window.List1->setSelected(i, true);
    });
    timed("Delete key", deleteKey);
    std::printf("%-34s %6d\n", "left in list 1", window.List1->count());
    timed("Clear 1", [&] { window.btnClear1->click(); });
    return 0;
}
