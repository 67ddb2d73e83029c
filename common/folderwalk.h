#pragma once

#include <QString>

// What the folder walk drives: a window's directory box and file box, the list that collects the entries,
// the window's stop flag and the event loop. The walk keeps no state of its own; the boxes are its cursor.
class WalkHost {
public:
    virtual ~WalkHost() = default;

    // The stop flag; a walk without one answers true.
    virtual bool isSearching() const = 0;

    virtual QString dirPath() const = 0;
    // False when the folder cannot be opened; the box then stays where it was.
    virtual bool setDirPath(const QString& path) = 0;
    virtual int dirCount() const = 0;
    virtual QString dirItem(int i) const = 0;
    // The item's own name, the last part of dirItem(i); a host that has it without the path overrides this.
    virtual QString dirItemName(int i) const;
    // Links to folders are listed for browsing but not walked into: a link loop would never end.
    virtual bool dirItemIsLink(int i) const = 0;

    virtual QString filePath() const = 0;
    // Raises the file box's path-change event, which collects the folder's files while searching.
    virtual void setFilePath(const QString& path) = 0;
    virtual int fileCount() const = 0;
    // Valid until the file box moves.
    virtual QStringView fileItem(int i) const = 0;

    virtual void addEntry(const QString& entry) = 0;
    // The entry for file name in folder; a host that can store it without making its string first overrides
    // this, as a search makes one per file.
    virtual void addFileEntry(QStringView name, const QString& folder);
    virtual void yield() = 0;

    // A walk begins below dirPath() and ends; a host may prepare for the folders to come. Walks may nest
    // (a yield can start another), each pair matched.
    virtual void walkBegins() {}
    virtual void walkEnds() {}
};

// Adds an entry for every file the file box shows to the list, while a search runs.
void AddFolderFiles(WalkHost& host);

// Walks every folder below the directory box's path, depth first; each folder's files reach the list through
// the file box's path-change event. Yields once per folder, after its subtree. Neither its stack nor what it
// keeps per folder grows with the depth beyond one entry per level, so a chain of a hundred thousand nested
// folders walks like a wide tree.
void WalkFolders(WalkHost& host);
