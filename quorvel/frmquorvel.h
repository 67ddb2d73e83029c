#pragma once

#include <QWidget>

// The player's window: a stage the size of the screen, the picture box at its top-left corner and three
// buttons near its bottom.
class frmQuorvel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMajor = 1, kMinor = 0, kRevision = 6;

    explicit frmQuorvel(QWidget* parent = nullptr);
    ~frmQuorvel() override;

    // Shows the window maximized, then loads the play lists.
    void start();
};
