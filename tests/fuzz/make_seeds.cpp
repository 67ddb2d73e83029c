// Writes the fuzz targets' seed corpora, small files of every kind each target reads, made by the tests'
// own fixture makers: fuzz_seeds SEEDS_FOLDER (seeds/<target>/<name>). The seeds are committed; this says
// how they were made.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdio>

#include "heiffiles.h"
#include "mp4files.h"
#include "soundbytes.h"
#include "soundfiles.h"
#include "testutils.h"

namespace {

QString g_root;

void seed(const char* target, const char* name, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "no %s seed %s: this machine cannot make it\n", target, name);
        return;
    }
    const QString folder = g_root + u'/' + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

// The smallest GIF, one white pixel: Qt writes no GIF.
QByteArray onePixelGif() {
    return QByteArray(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
        "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
        35);
}

}  // namespace

// x265, which libheif encodes the HEIC seed with, keeps a few buffers for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds SEEDS_FOLDER\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);

    // List files: the line ends, encodings and entry forms lists come in. The first two bytes of a
    // fuzz_listcodec input choose its piece length and longest line.
    const QByteArray utf8List = "\xEF\xBB\xBFsun.jpg@c:\\Pictures\r\ncaf\xC3\xA9.wav@d:\\Sounds\r\n";
    const QByteArray cp1252List = "caf\xE9.wav@c:\\M\x9Esik\rshort\r\n\nicon@2x.png@c:\\a@b\n";
    const QByteArray oddList = "names only.txt\r\n@c:\\\r\nx@y@z:\\w\r\n\xF0\x9F\x8E\xB5.mp3@c:";
    seed("fuzz_listcodec", "utf8-bom-crlf", "\x07\x10" + utf8List);
    seed("fuzz_listcodec", "cp1252-cr-mixed", "\x02\x08" + cp1252List);
    seed("fuzz_listcodec", "no-last-end", "\x20\x04" + oddList);
    seed("fuzz_listentry", "utf8-bom-crlf", utf8List);
    seed("fuzz_listentry", "cp1252-cr-mixed", cp1252List);
    seed("fuzz_listentry", "no-last-end", oddList);

    // Sounds: the header checks' own files, and the first bytes of every kind for the signatures.
    const QByteArray wav = makeWav(20, 440, 8000), aiff = makeAiff(20, 8000);
    seed("fuzz_wavheader", "pcm16", wav);
    seed("fuzz_wavheader", "extensible",
         riff(chunk("fmt ", extensibleFmtOf(wav)) + chunk("LIST", "INFOx") +
              chunk("data", dataOf(wav).mid(8))));
    seed("fuzz_aiffheader", "aiff", aiff);
    QByteArray aifc = aiff;
    aifc.replace(8, 4, "AIFC");
    seed("fuzz_aiffheader", "aifc-sowt",
         aifc.replace(16, 4, QByteArray("\0\0\0\x18", 4)).insert(38, QByteArray("sowt\0\0", 6)));
    const struct {
        const char* name;
        QByteArray bytes;
    } sounds[] = {{"wav", wav},
                  {"aiff", aiff},
                  {"vorbis", makeSound(SoundFile::Vorbis, 100)},
                  {"opus", makeSound(SoundFile::Opus, 100)},
                  {"flac", makeSound(SoundFile::Flac, 100)},
                  {"mp3", makeSound(SoundFile::Mp3, 100)},
                  {"m4a", makeMp4Sound(Mp4Sound::Aac, 100)},
                  {"adts", makeMp4Sound(Mp4Sound::Adts, 100)},
                  {"midi", noteLessMidi()}};
    for (const auto& s : sounds) seed("fuzz_soundformat", s.name, s.bytes.left(64));
    seed("fuzz_decodedstream", "m4a-aac", makeMp4Sound(Mp4Sound::Aac, 60));
    seed("fuzz_decodedstream", "m4a-alac", makeMp4Sound(Mp4Sound::Alac, 10));
    seed("fuzz_decodedstream", "adts", makeMp4Sound(Mp4Sound::Adts, 60));

    // Pictures: 8 x 6 with a gradient, so that every format holds more than one colour.
    QImage picture(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixelColor(x, y, QColor(x * 32, y * 40, 128));
    const struct {
        const char* name;
        QByteArray bytes;
    } pictures[] = {{"png", encoded(picture, "png")},
                    {"jpeg", encoded(picture, "jpeg")},
                    {"bmp", encoded(picture, "bmp")},
                    {"ppm", encoded(picture, "ppm")},
                    {"tiff", encoded(picture, "tiff")},
                    {"webp", encoded(picture, "webp")},
                    {"gif", onePixelGif()},
                    {"heic", makeHeif(picture, HeifKind::Heic)},
                    {"avif", makeHeif(picture, HeifKind::Avif, 6)}};
    for (const auto& p : pictures) {
        seed("fuzz_pictureformat", p.name, p.bytes.left(64));
        // The first byte of a fuzz_picturedecode input chooses the desktop's scale.
        seed("fuzz_picturedecode", p.name, '\x01' + p.bytes);
    }
    seed("fuzz_heifpicture", "heic", makeHeif(picture, HeifKind::Heic));
    seed("fuzz_heifpicture", "avif-turned", makeHeif(picture, HeifKind::Avif, 6));
    return 0;
}
