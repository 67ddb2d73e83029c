#include <SDL2/SDL_mixer.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

#include "deepfolder.h"
#include "eventually.h"
#include "mp4files.h"
#include "platform/sound/decodedstream.h"
#include "platform/sound/mixerthread.h"
#include "platform/sound/sound.h"
#include "platform/sound/soundbackend.h"
#include "platform/sound/soundformat.h"
#include "soundbytes.h"
#include "soundfiles.h"
#include "testutils.h"

// The default sound the back end gets here: none, the made tone, whatever sound theme the machine has, unless
// a test sets one. This definition is linked in place of the program's own (the desktop's bell).
static QByteArray themeSoundNow;
QByteArray SoundBackend::themeSound() { return themeSoundNow; }

namespace {

// The disk driver writes what the device plays, 44100 Hz 16-bit stereo, to a raw file at real-time speed.
constexpr int kFramesPerMs = 44;

// A sampler chunk with one forward loop over the first frames; play count 0 means for ever.
QByteArray samplerChunk(quint32 loops, quint32 endFrame) {
    QByteArray body(36 + 24, '\0');
    qToLittleEndian<quint32>(loops, body.data() + 28);
    qToLittleEndian<quint32>(endFrame, body.data() + 36 + 12);
    return chunk("smpl", body);
}

// Bytes that are no sound of any kind.
QByteArray noise(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 7919 + 13) % 251);
    return bytes;
}

// Limits for what the tests wait for: far beyond what any of it takes, so that only a fault reaches them,
// never a loaded machine (the mixer's own answers give up after 100 ms there, and what they asked for
// happens later).
constexpr int kWaitMs = 20000;

// Whether the mixer's thread has come to the end of every request so far (a play or close whose answer came
// too late still runs), within the limit.
bool mixerSettles() {
    return QTest::qWaitFor([] { return MixerThread::instance().run([] {}, kWaitMs); }, kWaitMs);
}

// After whatever went before: the sound stops, another plays (looped, so that it is seen playing however
// late the mixer is) and the device closes, each call returning.
int stopPlayAgainAndClose(const QByteArray& ding) {
    SoundBackend::stop();
    SoundBackend::play(ding, Sound::Async | Sound::Loop);
    if (!QTest::qWaitFor([] { return SoundBackend::isPlaying(); }, kWaitMs)) return 2;
    SoundBackend::shutdown();
    return mixerSettles() ? 0 : 4;
}

class SoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_outputDir = std::make_unique<QTemporaryDir>();
        s_output = s_outputDir->filePath("out.raw").toUtf8();
        // ctest sets the dummy driver, which hears nothing.
        s_driver = std::make_unique<EnvGuard>("SDL_AUDIODRIVER", "disk");
        s_diskFile = std::make_unique<EnvGuard>("SDL_DISKAUDIOFILE", s_output);
    }
    static void TearDownTestSuite() {
        closeDevice();
        s_diskFile.reset();
        s_driver.reset();
        s_outputDir.reset();
    }
    void SetUp() override {
        // Every test sees the ends of its sounds; the handler goes with the test, even one that stopped
        // early, so that no end comes to a context that has gone.
        Sound::setEndedHandler(&m_context, [this] { ++m_ends; });
    }
    void TearDown() override {
        Sound::clearEndedHandler(&m_context);
        closeDevice();
    }

    // Closes the device and waits until it is closed: what it played is then all in its file.
    static void closeDevice() {
        SoundBackend::shutdown();
        EXPECT_TRUE(mixerSettles()) << "the mixer's thread stayed busy";
    }
    // Waits until the mixer has done what it was asked, as a synchronous play's question must find it free.
    static void settle() { EXPECT_TRUE(mixerSettles()) << "the mixer's thread stayed busy"; }
    // Waits for the end of the sound played once, told by the mixer: the ends told so far come to count.
    void waitForEnds(int count) { EXPECT_EVENTUALLY_EQ(m_ends, count, kWaitMs); }

    QByteArray file(const QString& name, const QByteArray& bytes) const {
        writeFile(m_box.file(name), bytes);
        return m_box.file(name).toUtf8();
    }
    QByteArray path(const QString& name) const { return m_box.file(name).toUtf8(); }

    // Audible frames in what the device has written so far; after shutdown() that is all it played.
    static int audibleFrames() {
        const QByteArray raw = readFile(QString::fromUtf8(s_output));
        int frames = 0;
        for (qsizetype i = 0; i + 3 < raw.size(); i += 4) {
            const int left = qFromLittleEndian<qint16>(raw.constData() + i);
            const int right = qFromLittleEndian<qint16>(raw.constData() + i + 2);
            if (std::abs(left) > 64 || std::abs(right) > 64) ++frames;
        }
        return frames;
    }

    SandBox m_box;
    QObject m_context;
    int m_ends = 0;
    static inline std::unique_ptr<QTemporaryDir> s_outputDir;
    static inline QByteArray s_output;
    static inline std::unique_ptr<EnvGuard> s_driver;
    static inline std::unique_ptr<EnvGuard> s_diskFile;
};

TEST_F(SoundTest, SyncWavIsHeardWholeBeforePlayReturns) {
    const QByteArray wav = file("ding.wav", makeWav(200));
    ASSERT_TRUE(SoundBackend::hasDevice());
    EXPECT_TRUE(SoundBackend::play(wav, Sound::Sync));
    EXPECT_FALSE(SoundBackend::isPlaying());
    // Closing right away cuts off whatever had not been played yet.
    closeDevice();
    EXPECT_GE(audibleFrames(), 200 * kFramesPerMs * 9 / 10);
    EXPECT_LE(audibleFrames(), 200 * kFramesPerMs * 11 / 10);
}

// An asynchronous play returns at once, whether or not the mixer has started the sound by then: what it
// returns is only worth checking where nothing plays.
TEST_F(SoundTest, AsyncPlaysStartAndTheNextPlayStopsThem) {
    const struct {
        QByteArray path;
        int flags;
    } cases[] = {
        {file("long.wav", makeWav(5000)), Sound::Async | Sound::NoDefault},
        {file("long.wav", makeWav(5000)), Sound::Async | Sound::Loop},
        {file("long.aif", makeAiff(5000)), Sound::Async | Sound::NoDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " flags " + std::to_string(c.flags));
        SoundBackend::play(c.path, c.flags);
        EXPECT_EVENTUALLY(SoundBackend::isPlaying(), kWaitMs);
        EXPECT_FALSE(SoundBackend::play(path("missing.wav"), Sound::Async | Sound::NoDefault));
        settle();
        EXPECT_FALSE(SoundBackend::isPlaying());
    }
}

// The libraries loading in the background (twice asked) serve the play that comes while they still load.
TEST_F(SoundTest, APlayDuringTheLoadAheadWaitsForIt) {
    SoundBackend::prepare();
    SoundBackend::prepare();
    SoundBackend::play(file("short.wav", makeWav(100)), Sound::Async | Sound::NoDefault);
    waitForEnds(1);
}

TEST_F(SoundTest, UnplayableFilesGiveTheDefaultToneOrSilence) {
    const QByteArray ding = makeWav(300);
    const QByteArray song = makeAiff(300);
    QDir().mkpath(m_box.file("folder.wav"));
    ASSERT_EQ(mkfifo(path("fifo.wav").constData(), 0600), 0);
    const struct {
        QByteArray path;
        bool asyncPlays;
    } cases[] = {
        {path("missing.wav"), false},
        {path("folder.wav"), false},
        {path("fifo.wav"), false},  // opening it would wait for a writer forever
        {file("text.wav", "not a sound"), false},
        {file("song.aif", makeAiff(1000)), true},  // decodable, but synchronous plays take WAV only
        // WAV headers the mixer would trust: division by zero, reads past the end, gigabyte allocations.
        {file("no-channels.wav", put16(ding, 22, 0)), false},
        {file("nine-channels.wav", put16(put16(ding, 22, 9), 32, 18)), false},
        {file("rate-0.wav", put32(ding, 24, 0)), false},
        {file("block-align-0.wav", put16(ding, 32, 0)), false},
        {file("block-align-wrong.wav", put16(ding, 32, 4)), false},
        {file("bits-0.wav", put16(put16(ding, 34, 0), 32, 0)), false},
        {file("adpcm.wav", put16(ding, 20, 2)), false},
        {file("extensible-bad-guid.wav", riff(chunk("fmt ", fmtOf(ding).mid(8).replace(0, 2, "\xFE\xFF") +
                                                                put16(QByteArray(24, '\0'), 0, 22)) +
                                              chunk("data", dataOf(ding)))),
         false},
        {file("data-beyond-file.wav", put32(ding, 40, quint32(dataOf(ding).size() + 2))), false},
        {file("data-size-max.wav", put32(ding, 40, 0xFFFFFFFF)), false},
        {file("fmt-size-max.wav", put32(ding, 16, 0xFFFFFFF0)), false},
        {file("fmt-short.wav", riff(chunk("fmt ", fmtOf(ding).mid(8, 12)) + chunk("data", dataOf(ding)))),
         false},
        {file("no-fmt.wav", riff(chunk("data", dataOf(ding)))), false},
        {file("no-data.wav", riff(fmtOf(ding))), false},
        {file("huge-chunk-before-data.wav",
              riff(fmtOf(ding) + chunk("LIST", "INFO", 0xFFFFFFF0) + chunk("data", dataOf(ding)))),
         false},
        {file("header-only.wav", ding.left(12)), false},
        // The mixer reads AIFF with the same code: COMM at 20, SSND's size at 42.
        {file("no-channels.aif", putBigEndian(song, 20, 0)), false},
        {file("bits-0.aif", putBigEndian(song, 26, 0)), false},
        {file("rate-0.aif", putBigEndian(putBigEndian(song, 28, 0), 30, 0)), false},
        {file("ssnd-beyond-file.aif", putBigEndian(putBigEndian(song, 42, 0xFFFF), 44, 0xFFFF)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_FALSE(SoundBackend::play(c.path, Sound::Sync));
        EXPECT_FALSE(SoundBackend::isPlaying());
        closeDevice();
        // The default tone is about 150 ms, far shorter than the AIFF song.
        EXPECT_GE(audibleFrames(), 100 * kFramesPerMs);
        EXPECT_LE(audibleFrames(), 200 * kFramesPerMs);

        for (const int flags : {int(Sound::NoDefault), Sound::Async | Sound::NoDefault}) {
            if (c.asyncPlays && (flags & Sound::Async)) continue;
            // A play with nothing to play may leave the device closed, and the device's file as it was.
            QFile::remove(QString::fromUtf8(s_output));
            EXPECT_FALSE(SoundBackend::play(c.path, flags)) << "flags " << flags;
            EXPECT_FALSE(SoundBackend::isPlaying());
            closeDevice();
            EXPECT_EQ(audibleFrames(), 0) << "flags " << flags;
        }
    }
}

// Every format goes by what the file holds, not by its name: a song saved under another ending still plays.
TEST_F(SoundTest, TodaysFormatsPlayByContentWhateverTheirName) {
    const struct {
        SoundFile format;
        const char* name;
    } cases[] = {{SoundFile::Wav, "ding.wav"},    {SoundFile::Vorbis, "song.ogg"},
                 {SoundFile::Opus, "voice.opus"}, {SoundFile::Flac, "track.flac"},
                 {SoundFile::Mp3, "tune.mp3"},    {SoundFile::Vorbis, "song.mp3"},
                 {SoundFile::Flac, "track.dat"},  {SoundFile::Mp3, "TUNE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray sound = file(c.name, makeSound(c.format, 400));
        m_ends = 0;
        SoundBackend::play(sound, Sound::Async | Sound::NoDefault);
        waitForEnds(1);
        // Lossy encoders pad and smear the edges a little. The device writes what it played a little after.
        EXPECT_EVENTUALLY(audibleFrames() >= 400 * kFramesPerMs * 8 / 10, kWaitMs);
        closeDevice();
        EXPECT_LE(audibleFrames(), 400 * kFramesPerMs * 12 / 10);
    }
}

// A MIDI file with no notes, looped, spins the audio thread for good and holds the mixer's lock: MIDI is
// refused by content, whatever the file is called, and every call after it still returns.
TEST_F(SoundTest, SoundsThatMightNeverEndAreRefusedByContent) {
    const QByteArray cases[] = {file("empty.mid", noteLessMidi()), file("noise.mid", noise(4096)),
                                file("empty.dat", noteLessMidi()), file("module.mod", QByteArray(2048, 'M'))};
    const QByteArray ding = file("ding.wav", makeWav(100));
    for (const QByteArray& sound : cases) {
        SCOPED_TRACE(sound.toStdString());
        const int status = statusOfChild(
            [&] {
                if (SoundBackend::play(sound, Sound::Async | Sound::Loop)) return 1;
                // A decoder taken for it would spin from here on, with the device locked.
                if (!mixerSettles()) return 5;
                return stopPlayAgainAndClose(ding);
            },
            60);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// Broken files of the formats that do play, looped: each plays what it holds or nothing, but never spins the
// audio thread (a decoder that returns no samples and is asked again at once) and never holds a call.
TEST_F(SoundTest, BrokenSongsLoopedNeitherSpinNorHold) {
    const QByteArray ogg = makeSound(SoundFile::Vorbis, 300), flac = makeSound(SoundFile::Flac, 300);
    const QByteArray junk = noise(5000);
    const QByteArray cases[] = {
        file("ogg-headers-only.ogg", ogg.left(58)),
        file("ogg-then-noise.ogg", ogg.left(200) + junk),
        file("ogg-cut.ogg", ogg.left(ogg.size() / 3)),
        file("flac-then-noise.flac", "fLaC" + junk),
        file("flac-headers-only.flac", flac.left(42)),
        file("flac-cut.flac", flac.left(flac.size() / 3)),
        file("id3-then-noise.mp3", QByteArray("ID3\x03\0\0\0\0\0\x10", 10) + junk),
        file("id3-claims-everything.mp3",
             QByteArray("ID3\x03\0\0\x7f\x7f\x7f\x7f", 10) + QByteArray(100, '\0')),
        file("frame-then-zeros.mp3", QByteArray("\xff\xfb\x90\0", 4) + QByteArray(5000, '\0')),
        file("frame-alone.mp3", QByteArray("\xff\xfb\x90\0", 4)),
    };
    const QByteArray ding = file("ding.wav", makeWav(100));
    for (const QByteArray& sound : cases) {
        SCOPED_TRACE(sound.toStdString());
        const int status = statusOfChild(
            [&] {
                SoundBackend::play(sound, Sound::Async | Sound::Loop);
                if (!mixerSettles()) return 5;
                QElapsedTimer wall;
                wall.start();
                const std::clock_t cpuBefore = std::clock();
                // Not a wait for something to happen: the time over which the audio thread's use is measured.
                QThread::msleep(600);
                // A spinning audio thread takes a whole core; playing a sound takes a few per cent of one.
                const double cpuMs = double(std::clock() - cpuBefore) * 1000 / CLOCKS_PER_SEC;
                if (cpuMs > 0.5 * double(wall.elapsed())) return 3;
                return stopPlayAgainAndClose(ding);
            },
            60);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// Whatever stops the audio thread (a decoder that never returns holds the device's lock), the window's
// thread gets every call back within a bound, and the program can still end.
TEST_F(SoundTest, AMixerThatNoLongerAnswersHoldsNoCallLong) {
    const QByteArray ding = file("ding.wav", makeWav(100));
    const int status = statusOfChild(
        [&] {
            if (!SoundBackend::hasDevice()) return 1;
            // Runs on the audio thread with the device locked, and never returns.
            Mix_SetPostMix(
                [](void*, Uint8*, int) {
                    for (;;) pause();
                },
                nullptr);
            QElapsedTimer clock;
            clock.start();
            SoundBackend::play(ding, Sound::Async | Sound::Loop);
            SoundBackend::stop();
            SoundBackend::isPlaying();
            SoundBackend::play(ding, Sound::Sync);
            SoundBackend::shutdown();
            return clock.elapsed() < 8000 ? 0 : 3;
        },
        20);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The end of a sound played once is told, by the mixer, once; a sound stopped, replaced or looping never ends
// by itself, and nothing is told of it.
TEST_F(SoundTest, TheEndOfASoundPlayedOnceIsToldOnce) {
    const QByteArray shortWav = file("short.wav", makeWav(150)), longWav = file("long.wav", makeWav(5000));
    const QByteArray song = file("song.ogg", makeSound(SoundFile::Vorbis, 150));
    ASSERT_TRUE(SoundBackend::hasDevice());
    // Each count is waited for until it is reached: an end told twice, or told of a sound that did not end,
    // comes before the end waited for and overshoots the count.
    int told = 0;
    for (const QByteArray& once : {shortWav, song}) {
        SCOPED_TRACE(once.toStdString());
        SoundBackend::play(once, Sound::Async | Sound::NoDefault);
        waitForEnds(++told);
    }
    SoundBackend::play(longWav, Sound::Async | Sound::NoDefault);
    EXPECT_EVENTUALLY(SoundBackend::isPlaying(), kWaitMs);
    SoundBackend::stop();  // stopped
    SoundBackend::play(longWav, Sound::Async | Sound::NoDefault);
    SoundBackend::play(shortWav, Sound::Async | Sound::Loop);  // replaced, then looping past its own end
    const int heard = audibleFrames();
    EXPECT_EVENTUALLY(audibleFrames() >= heard + 3 * 150 * kFramesPerMs, kWaitMs);
    SoundBackend::play(shortWav, Sound::Async | Sound::NoDefault);  // a loop replaced
    waitForEnds(++told);
    QObject other;
    Sound::clearEndedHandler(&other);  // not its handler: stays
    SoundBackend::play(shortWav, Sound::Async | Sound::NoDefault);
    waitForEnds(++told);
    Sound::clearEndedHandler(&m_context);
    const int before = audibleFrames();
    SoundBackend::play(shortWav, Sound::Async | Sound::NoDefault);
    // Heard whole: its end has been reached, and would have been told by now.
    EXPECT_EVENTUALLY(audibleFrames() >= before + 150 * kFramesPerMs * 3 / 4, kWaitMs);
    settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ends, told);
}

// Phones' songs and recordings, decoded by FFmpeg into the mixer as it plays them: M4A with AAC or ALAC and
// raw AAC, by content whatever their name, heard whole, looped, and their end told.
TEST_F(SoundTest, M4aAndAacPlayThroughFfmpeg) {
    const struct {
        Mp4Sound format;
        const char* name;
    } cases[] = {{Mp4Sound::Aac, "song.m4a"},
                 {Mp4Sound::Alac, "lossless.m4a"},
                 {Mp4Sound::Adts, "raw.aac"},
                 {Mp4Sound::Aac, "song.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray sound = file(c.name, makeMp4Sound(c.format, 400));
        m_ends = 0;
        SoundBackend::play(sound, Sound::Async | Sound::NoDefault);
        waitForEnds(1);
        EXPECT_EVENTUALLY(audibleFrames() >= 400 * kFramesPerMs * 8 / 10, kWaitMs);
        closeDevice();
        EXPECT_LE(audibleFrames(), 400 * kFramesPerMs * 12 / 10);
    }
    // Looped, it goes on past its own length until stopped.
    const QByteArray shortSong = file("short.m4a", makeMp4Sound(Mp4Sound::Aac, 150));
    m_ends = 0;
    SoundBackend::play(shortSong, Sound::Async | Sound::Loop);
    EXPECT_EVENTUALLY(audibleFrames() >= 4 * 150 * kFramesPerMs, kWaitMs);
    EXPECT_EVENTUALLY(SoundBackend::isPlaying(), kWaitMs);
    SoundBackend::stop();
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(SoundFormat::searchPatterns().contains("*.m4a"));
    EXPECT_TRUE(SoundFormat::searchPatterns().contains("*.aac"));
}

// Broken and hostile songs of these formats end in silence, never a hang: each play, stop and close returns.
TEST_F(SoundTest, BrokenM4aAndAacEndInSilence) {
    const QByteArray m4a = makeMp4Sound(Mp4Sound::Aac, 300), adts = makeMp4Sound(Mp4Sound::Adts, 300);
    const QByteArray junk = noise(5000);
    const QByteArray cases[] = {
        file("cut.m4a", m4a.left(m4a.size() / 2)),        file("header-only.m4a", m4a.left(32)),
        file("ftyp-then-noise.m4a", m4a.left(32) + junk), file("adts-then-noise.aac", adts.left(200) + junk),
        file("adts-header-only.aac", adts.left(7)),
    };
    QByteArray huge = m4a.left(32);
    const QByteArray hugePath = file("huge.m4a", huge);
    ASSERT_EQ(truncate(hugePath.constData(), qint64(8) << 30), 0);
    const QByteArray ding = file("ding.wav", makeWav(100));
    for (const QByteArray& sound : {cases[0], cases[1], cases[2], cases[3], cases[4], hugePath}) {
        SCOPED_TRACE(sound.toStdString());
        const int status = statusOfChild(
            [&] {
                SoundBackend::play(sound, Sound::Async | Sound::Loop);
                if (!mixerSettles()) return 5;
                return stopPlayAgainAndClose(ding);
            },
            60);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// An output that does not answer (the disk driver writing to a FIFO nobody reads: its open never returns)
// holds no play, stop or close beyond what a key's answer may take; the programs go on silent.
TEST_F(SoundTest, AnOutputThatDoesNotAnswerHoldsNoCall) {
    const QByteArray ding = file("ding.wav", makeWav(100));
    const QByteArray fifo = path("output.fifo");
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const int status = statusOfChild(
        [&] {
            const EnvGuard output("SDL_DISKAUDIOFILE", fifo);
            SoundBackend::shutdown();
            qint64 longest = 0;
            const auto timed = [&](const std::function<void()>& call) {
                QElapsedTimer clock;
                clock.start();
                call();
                longest = std::max(longest, clock.elapsed());
            };
            for (int step = 0; step < 5; ++step) {
                timed([&] { SoundBackend::play(ding, Sound::Async | Sound::NoDefault); });
                timed([&] { SoundBackend::play(ding, Sound::Async | Sound::Loop); });
                timed([] { SoundBackend::isPlaying(); });
                timed([] { SoundBackend::stop(); });
            }
            // 100 ms is the bound; the margin is for a loaded machine, not for a wait of a second or three.
            return longest < 400 ? 0 : 3;
        },
        20);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Where a play asks for the default sound, the desktop's bell plays; without it, the made tone.
TEST_F(SoundTest, TheDefaultSoundIsTheDesktopBell) {
    const QByteArray bell = file("bell.oga", makeSound(SoundFile::Vorbis, 500));
    themeSoundNow = bell;
    EXPECT_FALSE(SoundBackend::play(path("missing.wav"), Sound::Sync));
    EXPECT_FALSE(SoundBackend::isPlaying());
    closeDevice();
    EXPECT_GE(audibleFrames(), 500 * kFramesPerMs * 8 / 10);
    EXPECT_LE(audibleFrames(), 500 * kFramesPerMs * 12 / 10);

    themeSoundNow = path("no-theme.oga");
    EXPECT_FALSE(SoundBackend::play(path("missing.wav"), Sound::Sync));
    closeDevice();
    themeSoundNow.clear();
    EXPECT_GE(audibleFrames(), 100 * kFramesPerMs);
    EXPECT_LE(audibleFrames(), 200 * kFramesPerMs);
}

// A sound deeper than one system call reaches still plays: its folders are opened a piece at a time.
TEST_F(SoundTest, ASoundBeyondPathMaxPlays) {
    DeepFolder deep(m_box.path(), 5000);
    ASSERT_TRUE(deep.isValid());
    ASSERT_TRUE(deep.write("ding.wav", makeWav(200)));
    EXPECT_TRUE(SoundBackend::play(deep.path() + "/ding.wav", Sound::Sync));
    closeDevice();
    EXPECT_GE(audibleFrames(), 200 * kFramesPerMs * 9 / 10);
}

TEST_F(SoundTest, WavQuirksOfRealFilesStillPlayOnce) {
    const QByteArray ding = makeWav(200);
    const QByteArray fmt = fmtOf(ding), data = dataOf(ding);
    const QByteArray extensible = extensibleFmtOf(ding);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"riff-size-0.wav", put32(ding, 4, 0)},
        {"riff-size-max.wav", put32(ding, 4, 0xFFFFFFFF)},
        {"odd-chunk-first.wav", riff(chunk("junk", "abc") + fmt + chunk("data", data))},
        {"fmt-18.wav", riff(chunk("fmt ", fmt.mid(8) + QByteArray(2, '\0')) + chunk("data", data))},
        {"byte-rate-wrong.wav", put32(ding, 28, 1)},
        {"cut-off-last-frame.wav", riff(fmt + chunk("data", data + "x"))},
        {"extensible.wav", riff(chunk("fmt ", extensible) + chunk("data", data))},
        // Chunks after the samples are never shown to the mixer, however they are made.
        {"huge-chunk-after-data.wav", riff(fmt + chunk("data", data) + chunk("LIST", "INFO", 0xFFFFFFF0))},
        {"sampler-loop-count-max.wav", riff(fmt + chunk("data", data) + samplerChunk(0xFFFFFFFF, 100))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SoundBackend::play(file(c.name, c.bytes), Sound::Sync));
        closeDevice();
        EXPECT_GE(audibleFrames(), 200 * kFramesPerMs * 9 / 10);
        EXPECT_LE(audibleFrames(), 200 * kFramesPerMs * 11 / 10);
    }
}

// The sampler chunk's endless loop is honoured by the mixer; a play with the loop flag unset plays once.
TEST_F(SoundTest, AnEndlessSamplerLoopPlaysOnce) {
    const QByteArray ding = makeWav(200);
    const QByteArray looped = file("looped.wav", riff(fmtOf(ding) + chunk("data", dataOf(ding)) +
                                                      samplerChunk(1, 200 * 22050 / 1000 - 1)));
    // In a child, so that a play that never returns fails here instead of hanging the run.
    const int status = statusOfChild([&] {
        const bool played = SoundBackend::play(looped, Sound::Sync);
        SoundBackend::shutdown();
        return played ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(audibleFrames(), 200 * kFramesPerMs * 9 / 10);
    EXPECT_LE(audibleFrames(), 200 * kFramesPerMs * 11 / 10);

    SoundBackend::play(looped, Sound::Async | Sound::NoDefault);
    waitForEnds(1);
    closeDevice();
    EXPECT_LE(audibleFrames(), 200 * kFramesPerMs * 11 / 10);
}

// SDL catches SIGINT and SIGTERM when its audio starts unless told not to; the programs must still end on
// them.
TEST_F(SoundTest, SignalsStillEndTheProgramAfterASound) {
    const QByteArray wav = file("tick.wav", makeWav(100));
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        const int status = statusOfChild([&] {
            SoundBackend::play(wav, Sound::Async | Sound::Loop);
            // SDL would catch the signals from the audio's start on.
            if (!QTest::qWaitFor([] { return SoundBackend::isPlaying(); }, kWaitMs)) return 2;
            kill(getpid(), sig);
            for (int i = 0; i < 500; ++i) usleep(10000);  // the signal is due well before this ends
            return 0;
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    }
}

// A file that stat calls regular but whose read waits for data; refused before anything waits on it.
TEST_F(SoundTest, AKernelLogLinkNeverBlocksAPlay) {
    const int probe = open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) GTEST_SKIP() << "/proc/kmsg cannot be opened here";
    close(probe);
    ASSERT_EQ(symlink("/proc/kmsg", path("kmsg.wav").constData()), 0);
    const QByteArray link = path("kmsg.wav");
    for (const int flags : {int(Sound::Sync), Sound::Async | Sound::NoDefault}) {
        const int status = statusOfChild([&] { return SoundBackend::play(link, flags) ? 1 : 0; });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "flags " << flags << " status " << status;
    }
}

TEST_F(SoundTest, LoopKeepsPlayingUntilStopped) {
    const QByteArray wav = file("tick.wav", makeWav(100));
    SoundBackend::play(wav, Sound::Async | Sound::Loop);
    EXPECT_EVENTUALLY(audibleFrames() >= 3 * 100 * kFramesPerMs, kWaitMs);
    EXPECT_EVENTUALLY(SoundBackend::isPlaying(), kWaitMs);
    SoundBackend::stop();
    settle();
    EXPECT_FALSE(SoundBackend::isPlaying());
    EXPECT_EQ(m_ends, 0);
}

TEST_F(SoundTest, WithoutDeviceEveryPlayIsSilentAndQuiet) {
    const QByteArray wav = file("ding.wav", makeWav(50));
    // ALSA with a device name it does not know fails the way a machine without a sound card does, and
    // complains on stderr; where ALSA is missing the driver fails silently.
    testing::internal::CaptureStderr();
    {
        const EnvGuard alsa("SDL_AUDIODRIVER", "alsa");
        const EnvGuard device("AUDIODEV", "no-such-pcm");
        EXPECT_FALSE(SoundBackend::play(wav, Sound::Sync));
    }
    // Back on the disk driver: the failed open is remembered until shutdown.
    EXPECT_FALSE(SoundBackend::play(wav, Sound::Sync));
    EXPECT_FALSE(SoundBackend::play(path("missing.wav"), Sound::Sync));
    EXPECT_FALSE(SoundBackend::hasDevice());
    EXPECT_FALSE(SoundBackend::isPlaying());
    SoundBackend::stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    closeDevice();
    EXPECT_TRUE(SoundBackend::hasDevice());
}

TEST_F(SoundTest, ShutdownIsSafeBeforeOpeningAndTwice) {
    SoundBackend::shutdown();
    SoundBackend::shutdown();
    SoundBackend::play(file("ding.wav", makeWav(50)), Sound::Async);
    waitForEnds(1);
    SoundBackend::shutdown();
    closeDevice();
    EXPECT_FALSE(SoundBackend::isPlaying());
    EXPECT_TRUE(SoundBackend::hasDevice());
}

// FFmpeg complains on stderr about every broken song unless the player quietens it; the level is the whole
// process's, so this looks at what a player's own process prints, in a child where only the player sets it.
TEST_F(SoundTest, BrokenSongsPrintNothingOnStderr) {
    const QByteArray m4a = makeMp4Sound(Mp4Sound::Aac, 300), adts = makeMp4Sound(Mp4Sound::Adts, 300);
    const QByteArray cases[] = {file("ftyp-then-noise.m4a", m4a.left(32) + noise(5000)),
                                file("cut.m4a", m4a.left(m4a.size() / 2)),
                                file("adts-then-noise.aac", adts.left(200) + noise(5000))};
    const QByteArray ding = file("ding.wav", makeWav(100));
    const QString printed = m_box.file("stderr.txt");
    for (const QByteArray& sound : cases) {
        SCOPED_TRACE(sound.toStdString());
        const int status = statusOfChild(
            [&] {
                const int out = open(QFile::encodeName(printed).constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (out < 0 || dup2(out, STDERR_FILENO) < 0) return 6;
                SoundBackend::play(sound, Sound::Async | Sound::NoDefault);
                if (!mixerSettles()) return 5;
                // What it holds is decoded as it plays; it has been read through once its end is reached.
                if (!QTest::qWaitFor([] { return !SoundBackend::isPlaying() && mixerSettles(); }, kWaitMs))
                    return 7;
                return stopPlayAgainAndClose(ding);
            },
            60);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(readFile(printed).toStdString(), "");
    }
}

// A song is resampled for the device from the rates a song can hold, 1 kHz to 768 kHz; past them the
// resampler's set-up alone takes seconds and gigabytes, or each frame's room grows huge, and it stays silent.
TEST_F(SoundTest, SongsAreResampledOnlyFromRatesASongCanHold) {
    const struct {
        int rate;
        bool heard;
    } cases[] = {{999, false}, {1000, true}, {768000, true}, {768001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // FFmpeg reads WAV as well: the stream of a song that holds plain samples at the given rate.
        const QByteArray wav = makeWav(300, 440, c.rate);
        const QByteArray song = file(QStringLiteral("rate-%1.wav").arg(c.rate), wav);
        const int fd = open(song.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        SDL_RWops* stream = DecodedStream::open(fd, wav.size());
        ASSERT_NE(stream, nullptr);
        QByteArray decoded(1 << 20, '\0');
        const size_t bytes = stream->read(stream, decoded.data(), 1, size_t(decoded.size()));
        stream->close(stream);
        int audible = 0;
        for (size_t i = 44; i + 1 < bytes; i += 2) {
            if (std::abs(qFromLittleEndian<qint16>(decoded.constData() + i)) > 64) ++audible;
        }
        EXPECT_EQ(audible > 0, c.heard) << bytes << " bytes read";
    }
}

}  // namespace
