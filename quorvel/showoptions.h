#pragma once

#include <QString>

// What the player plays and how. The defaults are the player as it always was: the two lists on drive c:,
// a step for each key or click, in a window.
struct PlaySource {
    enum class Kind {
        DriveLists,  // c:\pictures.txt and c:\sounds.txt, searched for when missing
        Folder,      // the pictures and sounds under a folder, no list written
        Lists,       // list files kept elsewhere
    };
    Kind kind = Kind::DriveLists;
    QString folder;    // Folder: a drive path
    QString pictures;  // Lists: drive paths; sounds empty: those of c:\sounds.txt, when it is there
    QString sounds;
};

struct ShowOptions {
    static constexpr int kDefaultDelayMs = 5000;
    static constexpr int kShortestDelayMs = 1000;
    static constexpr int kLongestDelayMs = 3600 * 1000;

    PlaySource source;
    // Steps by themselves: at each sound's end, or after the delay when a step has no sound that ends.
    bool autoSteps = false;
    int autoDelayMs = kDefaultDelayMs;
    bool fullScreen = false;
};
