#include "platform/sound.h"

#include <QDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "testutils.h"

namespace {

// The disk driver writes what the device plays, 44100 Hz 16-bit stereo, to a raw file at real-time speed.
constexpr int kFramesPerMs = 44;

// The same tone as makeWav, as AIFF: a format the mixer decodes that is not WAV.
QByteArray makeAiff(int milliseconds, int sampleRate = 22050) {
    QByteArray samples = makeWav(milliseconds, 440, sampleRate).mid(44);
    for (int i = 0; i + 1 < samples.size(); i += 2) std::swap(samples[i], samples[i + 1]);
    QByteArray aiff;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        aiff.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToBigEndian(v, b);
        aiff.append(b, 2);
    };
    int exponent = 0;
    while ((sampleRate >> exponent) > 1) ++exponent;
    const quint64 mantissa = quint64(sampleRate) << (63 - exponent);
    aiff += "FORM";
    u32(4 + 26 + 16 + samples.size());
    aiff += "AIFF";
    aiff += "COMM";
    u32(18);
    u16(1);
    u32(samples.size() / 2);
    u16(16);
    u16(16383 + exponent);
    u32(mantissa >> 32);
    u32(quint32(mantissa));
    aiff += "SSND";
    u32(8 + samples.size());
    u32(0);
    u32(0);
    aiff += samples;
    return aiff;
}

class SoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_outputDir = std::make_unique<QTemporaryDir>();
        s_output = s_outputDir->filePath("out.raw").toUtf8();
        useDriver("disk");
        setenv("SDL_DISKAUDIOFILE", s_output.constData(), 1);
    }
    static void TearDownTestSuite() {
        SoundBackend::shutdown();
        s_outputDir.reset();
    }
    void TearDown() override { SoundBackend::shutdown(); }

    // ctest sets the dummy driver, which hears nothing.
    static void useDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }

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
    static inline std::unique_ptr<QTemporaryDir> s_outputDir;
    static inline QByteArray s_output;
};

TEST_F(SoundTest, SyncWavIsHeardWholeBeforePlayReturns) {
    const QByteArray wav = file("ding.wav", makeWav(200));
    ASSERT_TRUE(SoundBackend::hasDevice());
    EXPECT_TRUE(SoundBackend::play(wav, Sound::Sync));
    EXPECT_FALSE(SoundBackend::isPlaying());
    // Closing right away cuts off whatever had not been played yet.
    SoundBackend::shutdown();
    EXPECT_GE(audibleFrames(), 200 * kFramesPerMs * 9 / 10);
    EXPECT_LE(audibleFrames(), 200 * kFramesPerMs * 11 / 10);
}

TEST_F(SoundTest, AsyncPlaysReturnAtOnceAndTheNextPlayStopsThem) {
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
        EXPECT_TRUE(SoundBackend::play(c.path, c.flags));
        EXPECT_TRUE(SoundBackend::isPlaying());
        EXPECT_FALSE(SoundBackend::play(path("missing.wav"), Sound::Async | Sound::NoDefault));
        EXPECT_FALSE(SoundBackend::isPlaying());
    }
}

TEST_F(SoundTest, UnplayableFilesGiveTheDefaultToneOrSilence) {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_FALSE(SoundBackend::play(c.path, Sound::Sync));
        EXPECT_FALSE(SoundBackend::isPlaying());
        SoundBackend::shutdown();
        // The default tone is about 150 ms, far shorter than the AIFF song.
        EXPECT_GE(audibleFrames(), 100 * kFramesPerMs);
        EXPECT_LE(audibleFrames(), 200 * kFramesPerMs);

        for (const int flags : {int(Sound::NoDefault), Sound::Async | Sound::NoDefault}) {
            if (c.asyncPlays && (flags & Sound::Async)) continue;
            EXPECT_FALSE(SoundBackend::play(c.path, flags)) << "flags " << flags;
            EXPECT_FALSE(SoundBackend::isPlaying());
            SoundBackend::shutdown();
            EXPECT_EQ(audibleFrames(), 0) << "flags " << flags;
        }
    }
}

TEST_F(SoundTest, LoopKeepsPlayingUntilStopped) {
    const QByteArray wav = file("tick.wav", makeWav(100));
    ASSERT_TRUE(SoundBackend::play(wav, Sound::Async | Sound::Loop));
    // A guard against a loop that never plays, not a speed check.
    for (int waited = 0; audibleFrames() < 3 * 100 * kFramesPerMs && waited < 10000; waited += 20)
        QThread::msleep(20);
    EXPECT_GE(audibleFrames(), 3 * 100 * kFramesPerMs);
    EXPECT_TRUE(SoundBackend::isPlaying());
    SoundBackend::stop();
    EXPECT_FALSE(SoundBackend::isPlaying());
}

TEST_F(SoundTest, WithoutDeviceEveryPlayIsSilentAndQuiet) {
    const QByteArray wav = file("ding.wav", makeWav(50));
    // ALSA with a device name it does not know fails the way a machine without a sound card does, and
    // complains on stderr; where ALSA is missing the driver fails silently.
    useDriver("alsa");
    setenv("AUDIODEV", "no-such-pcm", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SoundBackend::play(wav, Sound::Sync));
    unsetenv("AUDIODEV");
    useDriver("disk");  // the failed open is remembered until shutdown
    EXPECT_FALSE(SoundBackend::play(wav, Sound::Sync));
    EXPECT_FALSE(SoundBackend::play(path("missing.wav"), Sound::Sync));
    EXPECT_FALSE(SoundBackend::hasDevice());
    EXPECT_FALSE(SoundBackend::isPlaying());
    SoundBackend::stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    SoundBackend::shutdown();
    EXPECT_TRUE(SoundBackend::hasDevice());
}

TEST_F(SoundTest, ShutdownIsSafeBeforeOpeningAndTwice) {
    SoundBackend::shutdown();
    SoundBackend::shutdown();
    EXPECT_TRUE(SoundBackend::play(file("ding.wav", makeWav(50)), Sound::Async));
    SoundBackend::shutdown();
    SoundBackend::shutdown();
    EXPECT_FALSE(SoundBackend::isPlaying());
    EXPECT_TRUE(SoundBackend::hasDevice());
}

}  // namespace
