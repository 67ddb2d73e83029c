#pragma once

#include <QRadioButton>

// One option of an exclusive group (the options sharing a parent). Receiving the focus selects it, so the
// first option in tab order is chosen when a window opens with none chosen.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(const QString& caption, QWidget* parent = nullptr)
        : QRadioButton(caption, parent) {}
    bool value() const { return isChecked(); }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QRadioButton::focusInEvent(event);
        setChecked(true);
    }
};
