// A picture file's first bytes, told apart by their signature, as the picture read does with the first
// kHeadBytes. Whatever the bytes, the format named must be a row of the table whose signature they bear, and
// no row before it may claim them.
#include <QByteArray>
#include <algorithm>

#include "fuzzcheck.h"
#include "platform/pictures/pictureformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArrayView head :
         {bytes.first(std::min<qsizetype>(bytes.size(), PictureFormat::kHeadBytes)), bytes}) {
        const PictureFormat::Format* format = PictureFormat::formatFor(head);
        const auto table = PictureFormat::formats();
        const auto end = format ? table.begin() + (format - table.data()) : table.end();
        FUZZ_CHECK(end <= table.end());
        if (format) FUZZ_CHECK(format->hasSignature(head));
        FUZZ_CHECK(std::none_of(table.begin(), end, [&](const auto& row) { return row.hasSignature(head); }));
        FUZZ_CHECK(PictureFormat::readerFor(head) == QByteArray(format ? format->name : ""));
    }
    return 0;
}
