#include <functional>
#include <future>
#include <optional>
#include <system_error>

#include "common/failure.h"
#include "common/listentry.h"
#include "common/playlist.h"
#include "common/wildcard.h"
#include "platform/app/messagebox.h"
#include "platform/pictures/pictureformat.h"
#include "platform/files/listio.h"
#include "platform/files/treewalk.h"
#include "platform/sound/soundformat.h"
#include "quorvel/frmquorvel.h"
#include "quorvel/frmsearch.h"

namespace {

// Each line goes straight to its full path: a list of a million lines read whole first would hold every line
// twice over while the paths are made. Lines are counted from 1, every one of them, so that a bad one is told
// by the number an editor shows.
void loadList(const QString& drivePath, PackedPaths& list) {
    list.clear();
    try {
        qint64 line = 0;
        ListIO::forEachLine(
            drivePath,
            [&](QByteArrayView utf8) {
                ++line;
                try {
                    PlayList::addLine(utf8, list);
                } catch (const Failure& failure) {
                    throw Failure(failure.number(),
                                  QStringLiteral("%1, line %2 has no \"@\"").arg(drivePath).arg(line));
                }
            },
            // A path takes the bytes of its line, less the line's end, and only lines of kShortestEntry
            // characters or more are paths: room for all of them at once saves growing the list (and copying
            // it) a few dozen times on a million lines.
            [&](qint64 bytes) {
                list.reserve(qsizetype(bytes), qsizetype(bytes) / (PlayList::kShortestEntry + 1) + 1);
            });
    } catch (const Failure&) {
        // What was loaded stays, followed by the empty slot.
        if (list.isEmpty() || list.lengthAt(list.size() - 1) != 0) list.appendEmpty();
        throw;
    }
    list.appendEmpty();
}

// The search writes both lists. One that is there but cannot be read would be replaced by it (keeping its
// mode) and fail to load again at every start: it is found before any search, and told.
std::optional<Failure> unreadableList() {
    for (const QString& path : {frmSearch::kPicturesFile, frmSearch::kSoundsFile}) {
        try {
            ListIO::present(path);
        } catch (const Failure& failure) {
            return failure;
        }
    }
    return std::nullopt;
}

// The sounds to go with pictures found elsewhere: a list given, or c:\sounds.txt when it is there, or none.
void loadSounds(const QString& given, PackedPaths& sounds) {
    if (!given.isEmpty() || ListIO::present(frmSearch::kSoundsFile)) {
        loadList(given.isEmpty() ? frmSearch::kSoundsFile : given, sounds);
    } else {
        sounds.clear();
        sounds.appendEmpty();
    }
}

// The pictures and sounds under a folder, found as the first-run search finds them, kept as the lists would
// hold them.
void findInFolder(const QString& folder, PackedPaths& pictures, PackedPaths& sounds) {
    const Wildcard picture(PictureFormat::searchPatterns().join(u';'));
    const Wildcard sound(SoundFormat::searchPatterns().join(u';'));
    pictures.clear();
    sounds.clear();
    TreeWalk::forEachFile(folder, [&](const QString& in, QStringView name) {
        const bool isPicture = picture.matches(name), isSound = sound.matches(name);
        if (!isPicture && !isSound) return;
        const QByteArray entry = ListEntry::make(name, in).toUtf8();
        if (isPicture) PlayList::addLine(entry, pictures);
        if (isSound) PlayList::addLine(entry, sounds);
    });
    pictures.appendEmpty();
    if (sounds.isEmpty()) {
        loadSounds({}, sounds);
    } else {
        sounds.appendEmpty();
    }
}

// Reads the sounds on a thread of their own while the caller reads the pictures: on two cores two long lists
// load in about the time of the longer. Sounds are taken only when the pictures loaded, as when the two were
// read one after the other; a failure of the sounds comes with what they loaded before it.
void loadBoth(const std::function<void(PackedPaths&)>& loadPictures,
              const std::function<void(PackedPaths&)>& loadSoundList, PackedPaths& pictures,
              PackedPaths& sounds) {
    struct Loaded {
        PackedPaths list;
        std::optional<Failure> failure;
    };
    const auto loadSounds = [&loadSoundList] {
        Loaded loaded;
        try {
            loadSoundList(loaded.list);
        } catch (const Failure& failure) {
            loaded.failure = failure;
        }
        return loaded;
    };
    std::future<Loaded> soundsRead;
    try {
        soundsRead = std::async(std::launch::async, loadSounds);
    } catch (const std::system_error&) {
        soundsRead =
            std::async(std::launch::deferred, loadSounds);  // no thread to be had: one after the other
    }
    // A failure here leaves the sounds unread, or waits for them as the future goes.
    loadPictures(pictures);
    Loaded loaded = soundsRead.get();
    sounds = std::move(loaded.list);
    if (loaded.failure) throw *loaded.failure;
}

}  // namespace

frmQuorvel::ReadLists frmQuorvel::readLists(const PlaySource& source) {
    ReadLists read;
    try {
        switch (source.kind) {
            case PlaySource::Kind::DriveLists:
                loadBoth([](PackedPaths& list) { loadList(frmSearch::kPicturesFile, list); },
                         [](PackedPaths& list) { loadList(frmSearch::kSoundsFile, list); }, read.pictures,
                         read.sounds);
                break;
            case PlaySource::Kind::Lists:
                loadBoth([&source](PackedPaths& list) { loadList(source.pictures, list); },
                         [&source](PackedPaths& list) { loadSounds(source.sounds, list); }, read.pictures,
                         read.sounds);
                break;
            case PlaySource::Kind::Folder:
                findInFolder(source.folder, read.pictures, read.sounds);
                break;
        }
    } catch (const Failure& failure) {
        read.failure = failure;
    }
    // The first picture then finds the image readers ready.
    PictureFormat::prepareReaders();
    return read;
}

void frmQuorvel::LoadLists() {
    looks();
    for (;;) {
        try {
            if (m_readAhead.valid()) {
                ReadLists read = m_readAhead.get();
                Pictures = std::move(read.pictures);
                Sounds = std::move(read.sounds);
                if (read.failure) throw *read.failure;
            } else {
                loadList(frmSearch::kPicturesFile, Pictures);
                loadList(frmSearch::kSoundsFile, Sounds);
            }
            PictureOrder = ShuffleOrder(Pictures.size(), m_chance);
            SoundOrder = ShuffleOrder(Sounds.size(), m_chance);
            break;
        } catch (const Failure& failure) {
            std::optional<Failure> told = failure;
            // Only the lists on drive c: are the player's own to search for and write.
            if (failure.number() == Failure::FileNotFound &&
                m_options.source.kind == PlaySource::Kind::DriveLists)
                told = unreadableList();
            if (!told) {
                // A list is missing: the first-run search writes both, then both are read again.
                frmSearch search(this);
                search.exec();
                continue;
            }
            // Loading stops: what was loaded stays, and no order is drawn for a list not shuffled.
            MessageBox::show(this, QString::number(told->number()) + told->description());
            break;
        }
    }
    m_listsLoaded = true;
    emit listsReady();
}
