#pragma once

#include <QString>
#include <optional>
#include <string>

// A file or folder named on the command line, as a file manager or a shell passes it: a Linux path, absolute
// or relative to the working folder.
namespace NamedPath {

enum class Kind { Folder, File, Other };

struct Resolved {
    QString drivePath;  // the drive path that reaches it ("z:\media\usb", "c:\Pictures")
    Kind kind = Kind::Other;
};

// What the argument names; nullopt when it names nothing that is there, or no drive path can reach it (a
// name a drive path cannot hold). Links are followed.
std::optional<Resolved> resolve(const std::string& argument);

}  // namespace NamedPath
