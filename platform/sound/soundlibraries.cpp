#include "platform/sound/soundlibraries.h"

// The versions this build's headers describe: a function looked up in another would not match its use here.
const SoundLibraryNames& soundLibraryNames() {
    static constexpr SoundLibraryNames kNames{"libSDL2_mixer-2.0.so.0", "libavformat.so.59",
                                              "libswresample.so.4"};
    return kNames;
}
