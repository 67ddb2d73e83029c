#pragma once

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>

#include "platform/controls/focusmark.h"

// A push button whose text is its caption.
class Button : public QPushButton {
    Q_OBJECT
public:
    explicit Button(const QString& caption, QWidget* parent = nullptr) : QPushButton(caption, parent) {}
    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    // The flat look: a plain one-pixel border instead of the raised 3-D edge. The focus shows as a thicker
    // border in the highlight colour, which every palette, dark ones too, sets apart from buttons.
    void setFlatLook(bool on) {
        setStyleSheet(
            on ? QStringLiteral(
                     "QPushButton { border: 1px solid palette(shadow); background: palette(button);"
                     " color: palette(button-text); padding: 2px 6px; }"
                     " QPushButton:pressed { background: palette(mid); }"
                     " QPushButton:focus { border: 2px solid palette(highlight); padding: 1px 5px; }")
               : QString());
    }
    bool flatLook() const { return !styleSheet().isEmpty(); }

protected:
    // Also rings of black and white inside the edge, which show on a stage of any colour, where the style's
    // own focus frame may match what lies behind.
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        FocusMark::paint(painter, rect());
    }
};

// A check box whose value is 1 when checked, 0 otherwise.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& caption, QWidget* parent = nullptr) : QCheckBox(caption, parent) {}
    int value() const { return isChecked() ? 1 : 0; }
    void setValue(int value) { setChecked(value == 1); }
};
