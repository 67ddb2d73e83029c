#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>
#include <functional>

#include "common/folderwalk.h"
#include "testutils.h"

namespace {

// A folder tree in memory behind the walk's boxes. Like the real boxes, the directory box shows the folder's
// subfolders as they are whenever it is asked, and the file box reports a change only for another folder.
class FakeTree : public WalkHost {
public:
    struct Folder {
        QStringList subfolders;
        QStringList files;
    };
    QMap<QString, Folder> folders;
    QStringList entries;
    std::function<void()> onYield;
    int yields = 0;

    bool isSearching() const override { return true; }
    QString dirPath() const override { return m_dir; }
    bool setDirPath(const QString& path) override {
        QString target = path;
        if (target.endsWith(QStringLiteral("\\.."))) {
            target.chop(3);
            const qsizetype cut = target.lastIndexOf(u'\\');
            target = cut <= 2 ? target.left(3) : target.left(cut);
        }
        if (!folders.contains(target)) return false;
        m_dir = target;
        return true;
    }
    int dirCount() const override { return int(folders.value(m_dir).subfolders.size()); }
    QString dirItem(int i) const override {
        return (m_dir.endsWith(u'\\') ? m_dir : m_dir + u'\\') + folders.value(m_dir).subfolders.value(i);
    }
    bool dirItemIsLink(int) const override { return false; }
    QString filePath() const override { return m_file; }
    void setFilePath(const QString& path) override {
        const bool moved = path != m_file;
        m_file = path;
        if (moved) AddFolderFiles(*this);
    }
    int fileCount() const override { return int(folders.value(m_file).files.size()); }
    QStringView fileItem(int i) const override {
        const auto folder = folders.constFind(m_file);
        return folder == folders.cend() || i >= folder->files.size() ? QStringView() : folder->files.at(i);
    }
    void addEntry(const QString& entry) override { entries << entry; }
    void yield() override {
        if (yields++ == 0 && onYield) onYield();
    }

private:
    QString m_dir;
    QString m_file;
};

FakeTree siblings() {
    FakeTree tree;
    tree.folders["c:\\"] = {{"b", "c", "d"}, {}};
    tree.folders["c:\\b"] = {{}, {"1"}};
    tree.folders["c:\\c"] = {{}, {"2"}};
    tree.folders["c:\\d"] = {{}, {"3"}};
    return tree;
}

}  // namespace

// A folder made or removed beside the one being walked must not shift the walk: each level goes through the
// subfolders it saw when it began.
TEST(WalkFolders, GoesThroughTheSubfoldersItSawAtTheStart) {
    const struct {
        const char* change;
        std::function<void(FakeTree&)> apply;
        QStringList expected;
    } cases[] = {
        {"a made",
         [](FakeTree& t) { t.folders["c:\\"].subfolders.prepend("a"), t.folders["c:\\a"] = {}; },
         {"1@c:\\b", "2@c:\\c", "3@c:\\d"}},
        {"b removed",
         [](FakeTree& t) {
             t.folders["c:\\"].subfolders.removeAll("b");
             t.folders.remove("c:\\b");
         },
         {"1@c:\\b", "2@c:\\c", "3@c:\\d"}},
        {"c vanished", [](FakeTree& t) { t.folders.remove("c:\\c"); }, {"1@c:\\b", "3@c:\\d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        FakeTree tree = siblings();
        tree.onYield = [&] { c.apply(tree); };
        ASSERT_TRUE(tree.setDirPath("c:\\"));
        tree.setFilePath("c:\\");
        WalkFolders(tree);
        EXPECT_EQ(tree.entries, c.expected);
        EXPECT_EQ(tree.dirPath(), "c:\\");
    }
}
