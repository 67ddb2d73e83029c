#pragma once

#include <QString>
#include <QStringList>

#include "quorvel/autoshow.h"

// What the player plays and how. The defaults are the player as it always was: the two lists on drive c:,
// a step for each key or click, in a window.
struct PlaySource {
    enum class Kind {
        DriveLists,  // c:\pictures.txt and c:\sounds.txt, searched for when missing
        Folders,     // the pictures and sounds in folders and beside photos given, no list written
        Lists,       // list files kept elsewhere
    };
    Kind kind = Kind::DriveLists;
    QStringList folders;  // Folders: drive paths, each searched with every folder below it
    QStringList
        photos;  // Folders: drive paths; each one's own folder is searched, and the first is shown first
    QString pictures;  // Lists: drive paths; sounds empty: those of c:\sounds.txt, when it is there
    QString sounds;
};

struct ShowOptions {
    PlaySource source;
    // Steps by themselves: at each sound's end, or after the delay when a step has no sound that ends.
    bool autoSteps = false;
    int autoDelayMs = AutoShow::kDefaultDelayMs;  // its bounds are the show's
    bool fullScreen = false;
};
