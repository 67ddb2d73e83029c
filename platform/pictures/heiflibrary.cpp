#include "platform/pictures/heiflibrary.h"

#include <dlfcn.h>

namespace HeifLibrary {

namespace {

const Api* load() {
    // Never closed: a decode may run on another thread at exit.
    void* library = dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Api loaded;
    bool complete = true;
#define HEIF_LIBRARY_LOOKUP(name)                                             \
    loaded.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    complete = complete && loaded.name;
    HEIF_LIBRARY_FUNCTIONS(HEIF_LIBRARY_LOOKUP)
#undef HEIF_LIBRARY_LOOKUP
    return complete ? &loaded : nullptr;
}

}  // namespace

const Api* api() {
    static const Api* const loaded = load();
    return loaded;
}

}  // namespace HeifLibrary
