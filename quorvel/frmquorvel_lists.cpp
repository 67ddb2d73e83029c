#include "common/failure.h"
#include "common/playlist.h"
#include "platform/listio.h"
#include "platform/messagebox.h"
#include "quorvel/frmquorvel.h"
#include "quorvel/frmsearch.h"

namespace {

// Each line goes straight to its full path: a list of a million lines read whole first would hold every line
// twice over while the paths are made.
void loadList(const QString& drivePath, PathList& list) {
    list.clear();
    try {
        ListIO::forEachLine(drivePath, [&](QByteArrayView utf8) { PlayList::addLine(utf8, list); });
    } catch (const Failure&) {
        // What was loaded stays, followed by the empty slot.
        if (list.isEmpty() || list.lengthAt(list.size() - 1) != 0) list.appendEmpty();
        throw;
    }
    list.appendEmpty();
}

}  // namespace

void frmQuorvel::LoadLists() {
    looks();
    for (;;) {
        try {
            loadList(frmSearch::kPicturesFile, Pictures);
            loadList(frmSearch::kSoundsFile, Sounds);
            PictureOrder = ShuffleOrder(Pictures.size(), m_chance);
            SoundOrder = ShuffleOrder(Sounds.size(), m_chance);
            break;
        } catch (const Failure& failure) {
            if (failure.number() == Failure::FileNotFound) {
                // A list is missing: the first-run search writes both, then both are read again.
                frmSearch search(this);
                search.exec();
                continue;
            }
            // Loading stops: what was loaded stays, and no order is drawn for a list not shuffled.
            MessageBox::show(this, QString::number(failure.number()) + failure.description());
            break;
        }
    }
    m_listsLoaded = true;
    emit listsReady();
}
