#pragma once

#include <sys/types.h>

#include <QListView>
#include <vector>

#include "platform/files/folderreader.h"

class DirBoxModel;
class ViewBatcher;

// A folder and its subfolders: shows the folder's ancestors, the folder open, and its subfolders below.
// Items are the subfolders' full drive paths; a double-click or Enter opens the one pointed at.
//
// A move one folder down or up costs the same however deep the folder lies: the box keeps one path string
// and where each ancestor's part of it ends, adds or drops one level per move, and reads a subfolder or the
// parent through the open folder rather than by its whole path.
class DirBox : public QListView {
    Q_OBJECT
public:
    explicit DirBox(QWidget* parent = nullptr);
    ~DirBox() override;

    // Rows deeper than this are drawn at its indent: a folder thousands deep would otherwise be drawn far off
    // the box's right edge, at a cost that grows with its depth.
    static constexpr int kMaxIndentLevels = 8;
    // A row's depth (its indent, in levels), beside its name and, as the tooltip, its path.
    static constexpr int kDepthRole = Qt::UserRole + 2;

    QString path() const { return m_path; }
    // Accepts any drive path ("c:\a\..", "c:"); raises changed when the folder differs.
    // False, and nothing changes, when the folder cannot be opened.
    bool setPath(const QString& drivePath);

    int count() const { return m_levels.empty() ? 0 : int(m_levels.back().listing->folders.size()); }
    QString item(int i) const;
    // The subfolder's own name, without the path before it.
    QString itemName(int i) const;
    bool isLink(int i) const;

    // The open folder's Linux path and descriptor (O_PATH; -1 when it could not be kept, or was not needed: a
    // folder without subfolders, listed by a read ahead, is never opened), for the file box to show the same
    // folder without working them out again.
    QByteArray linuxPath() const { return m_linux; }
    int folderFd() const { return m_levels.empty() ? -1 : m_levels.back().fd; }

signals:
    void changed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class DirBoxModel;

    // One row of the chain from the drive's root to the open folder.
    struct Level {
        qsizetype pathEnd = 0;   // where the folder's drive path ends in m_path
        qsizetype linuxEnd = 0;  // and its Linux path in m_linux
        // Which folder it was, to know it again when coming back up through "..": a link followed on the way
        // down has another parent than the one its drive path names.
        bool known = false;
        dev_t device = 0;
        ino_t inode = 0;
        // Kept while moving down: going back up then needs no new read, so a walk through a folder of ten
        // thousand subfolders reads it once, not once per subfolder. Null for ancestors never opened.
        std::shared_ptr<const FolderListing> listing;
        // The folder open (O_PATH), or -1: owned, or the read-ahead's when held is set. Kept for the open
        // folder and the ancestors just above it: a walk goes back up to each parent once per subfolder, and
        // reopening it through ".." would cost two calls more each time.
        int fd = -1;
        std::shared_ptr<const HeldFolder> held = nullptr;
        // When the listing was last known to be current (FolderReader::nowMs()); -1: never.
        qint64 currentAtMs = -1;
    };

    void openRow(const QModelIndex& index);
    bool enterChild(const QString& path, QStringView name);
    bool moveUpTo(size_t level);
    bool jumpTo(const QString& normal);
    bool reread();
    // Opens the ancestor at level by going up through ".." from the open folder, each step checked against
    // the folder seen there on the way down; -1 when that cannot be done.
    int openAncestor(size_t level, struct stat* st) const;
    // Closes the descriptors of the levels from `from` down.
    void closeFrom(size_t from);
    static void closeLevel(Level& level);
    void moved(size_t firstChangedLevel);

    QString m_path;
    QByteArray m_linux;
    std::vector<Level> m_levels;   // the root first, the open folder last; empty before the first path
    size_t m_unpublishedFrom = 0;  // the first level changed since the view was last told
    DirBoxModel* m_model;
    ViewBatcher* m_batcher;
};
