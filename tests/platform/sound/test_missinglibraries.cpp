#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "mp4files.h"
#include "platform/sound/mixerthread.h"
#include "platform/sound/soundbackend.h"
#include "platform/sound/soundformat.h"
#include "platform/sound/soundlibraries.h"
#include "testutils.h"

// The sound libraries' names, linked in place of the program's own (soundlibraries.cpp): each case names
// one that no machine has, as on one where it is not installed.
static SoundLibraryNames namesNow{"libSDL2_mixer-2.0.so.0", "libavformat.so.59", "libswresample.so.4"};
const SoundLibraryNames& soundLibraryNames() { return namesNow; }

namespace {

// Whether the condition comes within the limit, asked every few milliseconds: what the mixer was asked is
// done on its own thread, late on a loaded machine.
bool comes(const std::function<bool()>& condition, int limitMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs) return false;
        QThread::msleep(10);
    }
    return true;
}

// Without SDL2_mixer nothing plays, without FFmpeg no M4A or AAC song: the programs go on silent, and the
// searches leave out what cannot be played.
TEST(MissingSoundLibraries, ThePlayerGoesOnSilent) {
    const struct {
        const char* name;
        SoundLibraryNames names;
        bool wavPlays;
    } cases[] = {
        {"no SDL2_mixer", {"libSDL2_mixer-missing.so.0", "libavformat.so.59", "libswresample.so.4"}, false},
        {"no libavformat",
         {"libSDL2_mixer-2.0.so.0", "libavformat-missing.so.59", "libswresample.so.4"},
         true},
        {"no libswresample",
         {"libSDL2_mixer-2.0.so.0", "libavformat.so.59", "libswresample-missing.so.4"},
         true},
    };
    QTemporaryDir box;
    const QByteArray wav = (box.path() + "/ding.wav").toUtf8(), m4a = (box.path() + "/song.m4a").toUtf8();
    writeFile(QString::fromUtf8(wav), makeWav(100));
    writeFile(QString::fromUtf8(m4a), makeMp4Sound(Mp4Sound::Aac, 100));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A child of its own for each: the libraries are looked for once in a process, on first use.
        const int status = statusOfChild(
            [&] {
                namesNow = c.names;
                if (SoundBackend::play(m4a, Sound::Async | Sound::NoDefault)) return 2;
                if (SoundBackend::play(m4a, Sound::Async | Sound::Loop)) return 3;
                if (!c.wavPlays && SoundBackend::play(wav, Sound::Sync)) return 4;
                SoundBackend::play(wav, Sound::Async | Sound::Loop);
                if (!comes([] { return MixerThread::instance().run([] {}, 20000); })) return 5;
                if (c.wavPlays != comes([] { return SoundBackend::isPlaying(); }, c.wavPlays ? 20000 : 0))
                    return 9;
                const QStringList patterns = SoundFormat::searchPatterns();
                if (patterns.contains("*.m4a") || patterns.contains("*.aac")) return 6;
                if (patterns.contains("*.wav") != c.wavPlays) return 7;
                if (SoundFormat::hasSoundEnding(u"song.m4a")) return 8;
                SoundBackend::stop();
                SoundBackend::shutdown();
                return 0;
            },
            60);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

}  // namespace
