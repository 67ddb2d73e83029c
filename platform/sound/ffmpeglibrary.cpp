#include "platform/sound/ffmpeglibrary.h"

#include "platform/sound/soundlibraries.h"

namespace FfmpegLibrary {

const Api* api() {
    // libavformat brings libavcodec and libavutil. Never closed: the audio thread may still decode at exit.
    const SoundLibraryNames& names = soundLibraryNames();
    static const auto* const library =
        new OptionalLibrary<Api>({names.format, names.resample}, [](const Api& a) {
            // Hostile files make the decoders complain on stderr, which is no place for it.
            a.av_log_set_level(AV_LOG_QUIET);
        });
    return library->api();
}

}  // namespace FfmpegLibrary
