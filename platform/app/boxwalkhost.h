#pragma once

#include <functional>
#include <memory>

#include "common/folderwalk.h"

class DirBox;
class FolderReadAhead;
class FileBox;
class ListBox;

// Lets the folder walk drive a window's directory box, file box and entry list.
class BoxWalkHost : public WalkHost {
public:
    BoxWalkHost(DirBox& dir, FileBox& file, ListBox& list, std::function<bool()> isSearching);
    ~BoxWalkHost() override;

    bool isSearching() const override { return m_isSearching(); }
    QString dirPath() const override;
    bool setDirPath(const QString& path) override;
    int dirCount() const override;
    QString dirItem(int i) const override;
    QString dirItemName(int i) const override;
    bool dirItemIsLink(int i) const override;
    QString filePath() const override;
    void setFilePath(const QString& path) override;
    int fileCount() const override;
    QStringView fileItem(int i) const override;
    void addEntry(const QString& entry) override;
    void addFileEntry(QStringView name, const QString& folder) override;
    void yield() override;
    // The folders below are read ahead on another thread while the walk runs.
    void walkBegins() override;
    void walkEnds() override;

    // For benchmarks that compare a walk with and without the read-ahead.
    static void setReadAhead(bool on) { readAheadOn() = on; }

private:
    static bool& readAheadOn();
    DirBox& m_dir;
    FileBox& m_file;
    ListBox& m_list;
    std::function<bool()> m_isSearching;
    int m_walks = 0;
    std::unique_ptr<FolderReadAhead> m_readAhead;
};
