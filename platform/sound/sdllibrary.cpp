#include "platform/sound/sdllibrary.h"

#include <dlfcn.h>

#include <system_error>
#include <thread>

#include "platform/sound/soundlibraries.h"

namespace SdlLibrary {

namespace {

const Api* load() {
    // Never closed: the mixer's own threads may still run at exit. SDL2_mixer brings SDL2 with it, and a
    // look-up through its handle finds SDL2's functions too.
    void* mixer = dlopen(soundLibraryNames().mixer, RTLD_NOW | RTLD_LOCAL);
    if (!mixer) return nullptr;
    static Api loaded;
    bool complete = true;
#define SDL_LIBRARY_LOOKUP(name)                                            \
    loaded.name = reinterpret_cast<decltype(&::name)>(dlsym(mixer, #name)); \
    complete = complete && loaded.name;
    SDL_LIBRARY_FUNCTIONS(SDL_LIBRARY_LOOKUP)
#undef SDL_LIBRARY_LOOKUP
    return complete ? &loaded : nullptr;
}

}  // namespace

const Api* api() {
    static const Api* const loaded = load();
    return loaded;
}

void loadAhead() {
    try {
        std::thread([] { api(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the first sound loads them.
    }
}

}  // namespace SdlLibrary
