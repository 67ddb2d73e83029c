#include "platform/pictures/heiflibrary.h"

namespace HeifLibrary {

const Api* api() {
    // The version this build's header describes: a function looked up in another would not match its use.
    static const auto* const library = new OptionalLibrary<Api>({"libheif.so.1"});
    return library->api();
}

}  // namespace HeifLibrary
