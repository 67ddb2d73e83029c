// The lines of a list file as entries: the separator found in a line's text and in its UTF-8 bytes must be
// the same one, the pieces must make the entry again, and the player's reading of a line (PlayList::addLine,
// on the bytes) must give the path the list maker's (ListEntry::fullPath, on the text) gives.
#include <QByteArray>
#include <QStringList>

#include "common/failure.h"
#include "common/listcodec.h"
#include "common/listentry.h"
#include "common/packedpaths.h"
#include "common/playlist.h"
#include "common/utf8.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines =
        ListCodec::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    PackedPaths paths;
    for (const QString& line : lines) {
        const QByteArray utf8 = line.toUtf8();
        const qsizetype at = ListEntry::separatorPosition(line);
        const qsizetype byteAt = ListEntry::separatorPosition(QByteArrayView(utf8));
        FUZZ_CHECK((at == 0) == (byteAt == 0));
        if (at > 0) {
            FUZZ_CHECK(line[at - 1] == u'@');
            FUZZ_CHECK(utf8ToText(utf8.first(byteAt - 1)).size() == at - 1);
            const QString name = ListEntry::namePiece(line), folder = ListEntry::folderPiece(line);
            FUZZ_CHECK(ListEntry::make(name, folder) == line);
            FUZZ_CHECK(ListEntry::fullPath(line) == folder + u'\\' + name);
            for (const auto form : {ListEntry::LineForm::NamesOnly, ListEntry::LineForm::RegularPath,
                                    ListEntry::LineForm::NameFirst, ListEntry::LineForm::AsShown})
                ListEntry::formLine(line, form);
        }

        const qsizetype before = paths.size();
        bool refused = false;
        try {
            PlayList::addLine(utf8, paths);
        } catch (const Failure& failure) {
            FUZZ_CHECK(failure.number() == Failure::InvalidArgument);
            refused = true;
        }
        if (line.size() < PlayList::kShortestEntry) {
            FUZZ_CHECK(!refused && paths.size() == before);
        } else if (at == 0) {
            FUZZ_CHECK(refused && paths.size() == before + 1 && paths.lengthAt(before) == 0);
        } else {
            FUZZ_CHECK(!refused && paths.size() == before + 1);
            const QString path = ListEntry::fullPath(line);
            FUZZ_CHECK(paths.at(before) == path && paths.lengthAt(before) == path.size());
        }
    }
    return 0;
}
