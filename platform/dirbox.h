#pragma once

#include <QListView>
#include <vector>

#include "platform/folderlisting.h"

class DirBoxModel;
class ViewBatcher;

// A folder and its subfolders: shows the folder's ancestors, the folder open, and its subfolders below.
// Items are the subfolders' full drive paths; a double-click or Enter opens the one pointed at.
class DirBox : public QListView {
    Q_OBJECT
public:
    explicit DirBox(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Accepts any drive path ("c:\a\..", "c:"); raises changed when the folder differs.
    // False, and nothing changes, when the folder cannot be opened.
    bool setPath(const QString& drivePath);

    int count() const { return m_listing ? static_cast<int>(m_listing->folders.size()) : 0; }
    QString item(int i) const;
    bool isLink(int i) const;

signals:
    void changed();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openRow(const QModelIndex& index);

    struct Level {
        QString path;
        std::shared_ptr<const FolderListing> listing;
    };

    QString m_path;
    std::shared_ptr<const FolderListing> m_listing;
    // The listings of the folders above, kept while moving down: going back up then needs no new read, so a
    // walk through a folder of ten thousand subfolders reads it once, not once per subfolder.
    std::vector<Level> m_above;
    DirBoxModel* m_model;
    ViewBatcher* m_batcher;
};
