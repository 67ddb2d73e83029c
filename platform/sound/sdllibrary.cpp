#include "platform/sound/sdllibrary.h"

#include <system_error>
#include <thread>

#include "platform/sound/soundlibraries.h"

namespace SdlLibrary {

const Api* api() {
    // SDL2_mixer brings SDL2 with it, and a look-up through its handle finds SDL2's functions too. Never
    // closed: the mixer's own threads may still run at exit.
    static const auto* const library = new OptionalLibrary<Api>({soundLibraryNames().mixer});
    return library->api();
}

void loadAhead() {
    try {
        std::thread([] { api(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the first sound loads them.
    }
}

}  // namespace SdlLibrary
