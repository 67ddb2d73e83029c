#pragma once

#include <QIcon>

// The icons the folder box draws beside its rows.
namespace FolderIcons {

enum class Kind { Open, Closed, Link };

// The style's where the desktop's icon theme draws folders; otherwise Qt's own pictures, read as what they
// are. The style would read them with the format left to detect, and Qt's reader then opens every image
// plugin to ask each about a PNG: ten libraries and their own, over a tenth of the list maker's start.
QIcon icon(Kind kind);

}  // namespace FolderIcons
