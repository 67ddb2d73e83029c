#pragma once

// A-Z as a-z, every other code as it is: names compare and match without regard to the case of ASCII
// letters, as the old file system's did, in whatever unit the text is held (UTF-8 bytes or UTF-16 units).
template <typename Unit>
constexpr Unit foldAscii(Unit c) {
    return c >= Unit('A') && c <= Unit('Z') ? Unit(c + ('a' - 'A')) : c;
}
