#include "common/failure.h"
#include "common/playlist.h"
#include "platform/listio.h"
#include "platform/messagebox.h"
#include "quorvel/frmquorvel.h"
#include "quorvel/frmsearch.h"

void frmQuorvel::LoadLists() {
    looks();
    for (;;) {
        try {
            Pictures = QStringList{QString()};
            PlayList::load(ListIO::read(frmSearch::kPicturesFile), Pictures);
            Sounds = QStringList{QString()};
            PlayList::load(ListIO::read(frmSearch::kSoundsFile), Sounds);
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
