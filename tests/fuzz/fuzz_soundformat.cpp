// A sound file's first bytes, told apart by their signature. Whatever the bytes, the kind must be decided by
// the first kHeadBytes alone (the player reads no more before choosing a decoder), and a WAV or AIFF kind
// must be what its header check is given.
#include <QByteArrayView>
#include <algorithm>

#include "fuzzcheck.h"
#include "platform/sound/aiffheader.h"
#include "platform/sound/soundformat.h"
#include "platform/sound/wavheader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArrayView head = bytes.first(std::min(bytes.size(), SoundFormat::kHeadBytes));
    const SoundFormat::Kind kind = SoundFormat::sniff(head);
    FUZZ_CHECK(SoundFormat::sniff(bytes) == kind);
    FUZZ_CHECK((kind == SoundFormat::Kind::Wav) == WavHeader::isWav(head));
    if (kind == SoundFormat::Kind::Aiff) FUZZ_CHECK(AiffHeader::isAiff(head));
    return 0;
}
