#include "platform/sound/ffmpeglibrary.h"

#include <dlfcn.h>

#include "platform/sound/soundlibraries.h"

namespace FfmpegLibrary {

namespace {

const Api* load() {
    // Never closed: the audio thread may still decode at exit. libavformat brings libavcodec and libavutil.
    void* format = dlopen(soundLibraryNames().format, RTLD_NOW | RTLD_LOCAL);
    void* resample = dlopen(soundLibraryNames().resample, RTLD_NOW | RTLD_LOCAL);
    if (!format || !resample) return nullptr;
    static Api loaded;
    bool complete = true;
    const auto find = [&](const char* name) {
        void* found = dlsym(format, name);
        return found ? found : dlsym(resample, name);
    };
#define FFMPEG_LIBRARY_LOOKUP(name)                                 \
    loaded.name = reinterpret_cast<decltype(&::name)>(find(#name)); \
    complete = complete && loaded.name;
    FFMPEG_LIBRARY_FUNCTIONS(FFMPEG_LIBRARY_LOOKUP)
#undef FFMPEG_LIBRARY_LOOKUP
    if (!complete) return nullptr;
    // Hostile files make the decoders complain on stderr, which is no place for it.
    loaded.av_log_set_level(AV_LOG_QUIET);
    return &loaded;
}

}  // namespace

const Api* api() {
    static const Api* const loaded = load();
    return loaded;
}

}  // namespace FfmpegLibrary
