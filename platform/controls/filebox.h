#pragma once

#include <QListView>

#include "common/wildcard.h"
#include "platform/files/folderreader.h"

class QStringListModel;
class ViewBatcher;

// The files of one folder that match a pattern, by bare name, with extended multi-selection.
class FileBox : public QListView {
    Q_OBJECT
public:
    explicit FileBox(QWidget* parent = nullptr);

    // A drive path; a drive root ends in "\", other folders do not.
    QString path() const { return m_path; }
    // Shows the folder's files (read afresh when it already showed that folder) and raises pathChanged when
    // the folder is another one.
    // False, and nothing changes, when the folder cannot be opened.
    bool setPath(const QString& drivePath);
    // As setPath, for a caller that holds the folder's canonical drive path, its Linux path and, when
    // folderFd >= 0, the folder open (the directory box during a walk): deep in a tree, working them out
    // again from the drive path would cost more than reading the folder.
    bool setResolvedPath(const QString& canonicalPath, const QByteArray& linuxPath, int folderFd);

    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);

    int count() const { return static_cast<int>(m_matches.size()); }
    QString item(int i) const { return itemView(i).toString(); }
    // Valid until the box shows another folder or pattern.
    QStringView itemView(int i) const {
        return i >= 0 && i < count() ? m_listing->files.at(m_matches[size_t(i)]) : QStringView();
    }
    bool isSelected(int i) const;
    void setSelected(int i, bool on);
    // The chosen file: the one with the focus, empty when none.
    QString fileName() const;

signals:
    void pathChanged();
    void doubleClick();
    // Mouse button pressed: 1 left, 2 right, 4 middle. A right press leaves the selection alone.
    void mouseDown(int button);
    // Keys a keyboard user reaches the mouse's actions with, as key codes: 13 Enter, 45 Insert.
    void keyDown(int keyCode);
    // The context-menu key (Menu, Shift+F10) was pressed, with where a menu should open, on the screen. A
    // right click raises mouseDown instead.
    void menuKey(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void openMenuByKey();
    void refilter();

    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    Wildcard m_wildcard{m_pattern};  // kept: a search filters every folder with it
    std::shared_ptr<const FolderListing> m_listing;
    std::vector<qsizetype> m_matches;  // the listing's files that match, by index
    QStringListModel* m_model;
    ViewBatcher* m_batcher;
};
