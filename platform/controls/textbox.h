#pragma once

#include <QLineEdit>

// A one-line text box that reports key presses by character code (Enter is 13).
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr) : QLineEdit(parent) {}

signals:
    void keyPress(int charCode);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
