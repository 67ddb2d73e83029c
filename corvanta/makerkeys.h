#pragma once

#include <span>
#include <string>

// Every key the list maker adds to what its controls did of old, said once: --help is made from this table,
// and a test holds the README and the manual page to it.
namespace MakerKeys {

struct Key {
    const char* where;  // the control: "file box"
    const char* keys;   // as a user reads them: "Menu, Shift+F10"
    const char* does;
};

std::span<const Key> all();

// The table for --help, under a heading, in lines of at most 80 columns.
std::string helpText();

}  // namespace MakerKeys
