#pragma once

#include <libheif/heif.h>

#include "platform/files/optionallibrary.h"

// libheif, opened on the first HEIC or AVIF photo instead of with the program: it brings its HEVC and AV1
// codecs, whose loading would hold every start back for pictures most collections hold few of.
namespace HeifLibrary {

#define HEIF_LIBRARY_FUNCTIONS(F)            \
    F(heif_context_alloc)                    \
    F(heif_context_free)                     \
    F(heif_context_read_from_reader)         \
    F(heif_context_get_primary_image_handle) \
    F(heif_image_handle_get_width)           \
    F(heif_image_handle_get_height)          \
    F(heif_image_handle_has_alpha_channel)   \
    F(heif_image_handle_release)             \
    F(heif_decode_image)                     \
    F(heif_image_get_plane_readonly)         \
    F(heif_image_get_width)                  \
    F(heif_image_get_height)                 \
    F(heif_image_release)                    \
    F(heif_have_decoder_for_format)

struct Api {
    OPTIONAL_LIBRARY_FUNCTIONS(HEIF_LIBRARY_FUNCTIONS)
};

// The functions, loaded once, from any thread; nullptr when the library or one of them cannot be found, and
// such photos are then pictures that cannot be read.
const Api* api();

}  // namespace HeifLibrary
