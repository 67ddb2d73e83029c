#include <sys/stat.h>

#include <functional>
#include <future>
#include <new>
#include <optional>
#include <stop_token>
#include <system_error>

#include "common/drivepath.h"
#include "common/failure.h"
#include "common/listentry.h"
#include "common/playlist.h"
#include "common/wildcard.h"
#include "platform/app/messagebox.h"
#include "platform/files/drivemap.h"
#include "platform/files/listio.h"
#include "platform/files/longpath.h"
#include "platform/files/memoryroom.h"
#include "platform/files/treewalk.h"
#include "platform/pictures/pictureformat.h"
#include "platform/sound/soundformat.h"
#include "quorvel/frmquorvel.h"
#include "quorvel/frmsearch.h"

namespace {

// A load given up because the window closed: nothing is told, and nothing loaded is used.
struct Stopped {};

QString sizeText(qint64 bytes) {
    return bytes >= 10 << 20 ? QStringLiteral("%1 MB").arg(bytes >> 20)
                             : QStringLiteral("%1 bytes").arg(bytes);
}

// A list whose paths would not fit in the memory left is refused before it is read: loading it would end
// in the system killing the player, or the machine swapping for minutes.
void refuseWhenTooLarge(const QString& drivePath, qint64 fileBytes) {
    const qint64 needed = PlayList::memoryFor(fileBytes), room = MemoryRoom::available();
    if (needed <= room) return;
    throw Failure(Failure::OutOfMemory, QStringLiteral("%1 (%2) needs about %3 to load, and %4 are free")
                                            .arg(drivePath, sizeText(fileBytes), sizeText(needed),
                                                 sizeText(std::max<qint64>(room, 0))));
}

// The size of a list file as it stands, before it is read; 0 when it cannot be told (the read says why).
qint64 sizeOf(const QString& drivePath) {
    const auto path = DriveMap::toLinux(drivePath);
    struct stat st {};
    return path && LongPath::stat(*path, &st) && S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
}

// Each line goes straight to its full path: a list of a million lines read whole first would hold every line
// twice over while the paths are made. Lines are counted from 1, every one of them, so that a bad one is told
// by the number an editor shows.
void loadList(const QString& drivePath, PackedPaths& list, std::stop_token stop = {}) {
    list.clear();
    try {
        refuseWhenTooLarge(drivePath, sizeOf(drivePath));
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
            // A path takes the bytes of its line, less the line's end: room for all of them at once saves
            // growing the text (and copying it) a few dozen times on a million lines. The file may have
            // grown since its size was checked.
            [&](qint64 bytes) {
                refuseWhenTooLarge(drivePath, bytes);
                list.reserve(qsizetype(bytes));
            },
            stop);
        if (stop.stop_requested()) throw Stopped();
    } catch (const std::bad_alloc&) {
        // Memory the system promised and then refused (an address space limit): told as a list too large.
        list.clear();
        list.appendEmpty();
        throw Failure(Failure::OutOfMemory, drivePath);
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
void loadSounds(const QString& given, PackedPaths& sounds, std::stop_token stop = {}) {
    if (!given.isEmpty() || ListIO::present(frmSearch::kSoundsFile)) {
        loadList(given.isEmpty() ? frmSearch::kSoundsFile : given, sounds, stop);
    } else {
        sounds.clear();
        sounds.appendEmpty();
    }
}

// Whether inner is outer or a folder below it ("c:\a" holds "c:\a\b", not "c:\ab").
bool holds(const QString& outer, const QString& inner) {
    if (!inner.startsWith(outer, Qt::CaseInsensitive)) return false;
    return inner.size() == outer.size() || outer.endsWith(u'\\') || inner.at(outer.size()) == u'\\';
}

QString folderOf(const QString& drivePath) {
    const qsizetype slash = drivePath.lastIndexOf(u'\\');
    // "c:\x" lies in the drive's root, "c:\".
    return slash <= 2 ? drivePath.left(3) : drivePath.left(slash);
}

// The pictures and sounds in the folders and beside the photos given, found as the first-run search finds
// them (hidden names left out), kept as the lists would hold them. A folder searched is not searched again
// through another given; each given folder that holds no pictures or no sounds is told in notes.
void findInFolders(const PlaySource& source, PackedPaths& pictures, PackedPaths& sounds, QStringList& notes,
                   const std::stop_token& stop) {
    const QStringList picturePatterns = PictureFormat::searchPatterns();
    const QStringList soundPatterns = SoundFormat::searchPatterns();
    const Wildcard picture(picturePatterns.join(u';'));
    const Wildcard sound(soundPatterns.join(u';'));
    pictures.clear();
    sounds.clear();
    QStringList noPictures, noSounds;
    // The photos given, as their names were met: one the search leaves out (a hidden name) is added.
    QStringList photosLeft = source.photos;
    const auto search = [&](const QString& folder, bool below) {
        const qsizetype picturesBefore = pictures.size(), soundsBefore = sounds.size();
        bool first = true;
        TreeWalk::forEachFile(
            folder,
            [&](const QString& in, QStringView name) {
                const bool isPicture = picture.matches(name), isSound = sound.matches(name);
                if (!isPicture && !isSound) return;
                if (isPicture && !photosLeft.isEmpty()) photosLeft.removeAll(DrivePath::join(in, name));
                const QByteArray entry = ListEntry::make(name, in).toUtf8();
                if (isPicture) PlayList::addLine(entry, pictures);
                if (isSound) PlayList::addLine(entry, sounds);
            },
            [&] { return !stop.stop_requested() && (below || std::exchange(first, false)); });
        if (stop.stop_requested()) throw Stopped();
        if (pictures.size() == picturesBefore) noPictures << folder;
        if (sounds.size() == soundsBefore) noSounds << folder;
    };
    const auto heldByAnother = [&](const QString& folder, qsizetype self) {
        for (qsizetype i = 0; i < source.folders.size(); ++i) {
            if (i != self && holds(source.folders[i], folder) &&
                (!holds(folder, source.folders[i]) || i < self))
                return true;
        }
        return false;
    };
    for (qsizetype i = 0; i < source.folders.size(); ++i) {
        if (!heldByAnother(source.folders[i], i)) search(source.folders[i], true);
    }
    QStringList besidePhotos;
    for (const QString& photo : source.photos) {
        const QString folder = folderOf(photo);
        if (!heldByAnother(folder, -1) && !besidePhotos.contains(folder, Qt::CaseInsensitive)) {
            besidePhotos << folder;
            search(folder, false);
        }
    }
    for (const QString& photo : photosLeft) {
        const qsizetype slash = photo.lastIndexOf(u'\\');
        PlayList::addLine(ListEntry::make(photo.mid(slash + 1), folderOf(photo)).toUtf8(), pictures);
    }
    pictures.appendEmpty();
    if (!sounds.isEmpty()) {
        sounds.appendEmpty();
    } else {
        loadSounds({}, sounds, stop);
    }
    const auto listed = [](const QStringList& items) { return items.join(QStringLiteral(", ")); };
    if (!noPictures.isEmpty()) {
        notes << QStringLiteral("No pictures in %1 (looked for %2).")
                     .arg(listed(noPictures), listed(picturePatterns));
    }
    // Sounds found elsewhere, or those of c:\sounds.txt, go with pictures of a folder with none: only a show
    // left silent is told.
    if (!noSounds.isEmpty() && sounds.size() <= 1) {
        notes << QStringLiteral("No sounds in %1 (looked for %2): the pictures show without sound.")
                     .arg(listed(noSounds), listed(soundPatterns));
    }
}

// Reads the sounds on a thread of their own while the caller reads the pictures: on two cores two long lists
// load in about the time of the longer. Sounds are taken only when the pictures loaded, as when the two were
// read one after the other; a failure of the sounds comes with what they loaded before it.
void loadBoth(const std::function<void(PackedPaths&, std::stop_token)>& loadPictures,
              const std::function<void(PackedPaths&, std::stop_token)>& loadSoundList, PackedPaths& pictures,
              PackedPaths& sounds, std::stop_token stop) {
    struct Loaded {
        PackedPaths list;
        std::optional<Failure> failure;
    };
    // The sounds stop with the load, and when the pictures fail: nothing then waits for the rest of them.
    std::stop_source soundsStop;
    const std::stop_callback relay(stop, [&soundsStop] { soundsStop.request_stop(); });
    const auto loadSounds = [&loadSoundList, soundsToken = soundsStop.get_token()] {
        Loaded loaded;
        try {
            loadSoundList(loaded.list, soundsToken);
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
    try {
        loadPictures(pictures, stop);
    } catch (...) {
        soundsStop.request_stop();
        throw;
    }
    Loaded loaded = soundsRead.get();
    sounds = std::move(loaded.list);
    if (loaded.failure) throw *loaded.failure;
}

}  // namespace

frmQuorvel::ReadLists frmQuorvel::readLists(const PlaySource& source, Chance chance, std::stop_token stop) {
    ReadLists read;
    read.chance = chance;
    try {
        switch (source.kind) {
            case PlaySource::Kind::DriveLists:
                loadBoth(
                    [](PackedPaths& list, std::stop_token s) { loadList(frmSearch::kPicturesFile, list, s); },
                    [](PackedPaths& list, std::stop_token s) { loadList(frmSearch::kSoundsFile, list, s); },
                    read.pictures, read.sounds, stop);
                break;
            case PlaySource::Kind::Lists:
                loadBoth(
                    [&source](PackedPaths& list, std::stop_token s) { loadList(source.pictures, list, s); },
                    [&source](PackedPaths& list, std::stop_token s) { loadSounds(source.sounds, list, s); },
                    read.pictures, read.sounds, stop);
                break;
            case PlaySource::Kind::Folders:
                findInFolders(source, read.pictures, read.sounds, read.notes, stop);
                break;
        }
    } catch (const Failure& failure) {
        read.failure = failure;
    } catch (const Stopped&) {
        return read;
    }
    // Drawn here, not when the window takes the lists: an order of tens of millions takes a second.
    if (!read.failure) {
        read.pictureOrder = ShuffleOrder(read.pictures.size(), read.chance, stop);
        read.soundOrder = ShuffleOrder(read.sounds.size(), read.chance, stop);
    }
    // The first picture then finds the image readers ready.
    if (!stop.stop_requested()) PictureFormat::prepareReaders();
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
                m_notes = std::move(read.notes);
                m_chance = read.chance;  // the draws go on where the orders' left off
                if (read.failure) throw *read.failure;
                PictureOrder = std::move(read.pictureOrder);
                SoundOrder = std::move(read.soundOrder);
            } else {
                loadList(frmSearch::kPicturesFile, Pictures);
                loadList(frmSearch::kSoundsFile, Sounds);
                PictureOrder = ShuffleOrder(Pictures.size(), m_chance);
                SoundOrder = ShuffleOrder(Sounds.size(), m_chance);
            }
            if (!m_options.source.photos.isEmpty()) showFirst(m_options.source.photos.first());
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
    if (!m_notes.isEmpty()) MessageBox::show(this, std::exchange(m_notes, {}).join(u'\n'));
    m_listsLoaded = true;
    emit listsReady();
}

// A photo given comes first: the show is of its folder, opened on it.
void frmQuorvel::showFirst(const QString& photo) {
    const auto canonical = DrivePath::normalize(photo);
    if (!canonical || Pictures.isEmpty()) return;
    const qsizetype slash = canonical->lastIndexOf(u'\\');
    const QStringView name = QStringView(*canonical).mid(slash + 1);
    qsizetype found = -1;
    for (qsizetype i = 0; i + 1 < Pictures.size() && found < 0; ++i) {
        const QString path = Pictures.at(i);
        if (path.endsWith(name) && DrivePath::normalize(path) == canonical) found = i;
    }
    if (found < 0) return;
    const auto at = std::find(PictureOrder.begin(), PictureOrder.end(), found);
    if (at != PictureOrder.end()) std::iter_swap(PictureOrder.begin(), at);
}
