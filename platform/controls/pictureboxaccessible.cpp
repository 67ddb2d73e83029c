/*
 * Presents a picture box to assistive tools as a graphic, or as a canvas when it is a stage, and
 * names a plain box by its tooltip. Its children are its own visible, non-window child widgets;
 * childCount, child and indexOfChild rebuild that list on each call, so their indices always
 * agree.
 */
#include "platform/controls/pictureboxaccessible.h"

#include "platform/controls/accessiblefactory.h"
#include "platform/controls/picturebox.h"

PictureBoxAccessible::PictureBoxAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}

void PictureBoxAccessible::install() { installAccessibleFactory<PictureBoxAccessible, PictureBox>(); }

QAccessible::Role PictureBoxAccessible::role() const {
    return static_cast<PictureBox*>(widget())->isStage() ? QAccessible::Canvas : QAccessible::Graphic;
}

QString PictureBoxAccessible::text(QAccessible::Text t) const {
    const auto* box = static_cast<PictureBox*>(widget());
    // An accessible name that was set wins, and a stage falls through to the widget's own text.
    if (t == QAccessible::Name && box->accessibleName().isEmpty() && !box->isStage()) {
        // A tooltip left over after the picture is cleared is not read out.
        return box->picture().isNull() || box->toolTip().isEmpty() ? QStringLiteral("No picture")
                                                                   : box->toolTip();
    }
    return QAccessibleWidget::text(t);
}

QList<QWidget*> PictureBoxAccessible::shownChildren() const {
    QList<QWidget*> shown;
    for (QObject* o : widget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !w->isHidden()) shown.append(w);
    }
    return shown;
}

int PictureBoxAccessible::childCount() const { return int(shownChildren().size()); }

QAccessibleInterface* PictureBoxAccessible::child(int index) const {
    const QList<QWidget*> shown = shownChildren();
    return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
}

int PictureBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    // A child with no widget casts to null, which the list never holds, so the result is -1.
    return int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
}
