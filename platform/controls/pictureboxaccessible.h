#pragma once

#include <QAccessibleWidget>

class PictureBox;

// What assistive tools see of a picture box: an image named by its picture (its tooltip, or "No picture"
// before the first), or, for a box that is a stage for other controls, a canvas by its own name. Hidden
// controls on it are left out: a label kept only to hold a font size is nothing a user can reach.
class PictureBoxAccessible : public QAccessibleWidget {
public:
    explicit PictureBoxAccessible(PictureBox* box);

    // Makes every PictureBox answer with this interface; once per program.
    static void install();

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> shownChildren() const;
};
