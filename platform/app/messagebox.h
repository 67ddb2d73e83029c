#pragma once

#include <QString>

class QWidget;

// Modal message box with the program's title. Buttons and answers keep the old numbers.
namespace MessageBox {

enum Buttons : int { Ok = 0, OkCancel = 1, YesNo = 4 };
enum Answer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// Waits for the person's answer. In a file of its own (messagebox.cpp), so that a test links another in its
// place.
int show(QWidget* parent, const QString& text, int buttons = Ok);

}  // namespace MessageBox
