#pragma once

#include <QString>
#include <functional>

class QWidget;

// Modal message box with the program's title. Buttons and answers keep the old numbers.
namespace MessageBox {

enum Buttons : int { Ok = 0, OkCancel = 1, YesNo = 4 };
enum Answer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

int show(QWidget* parent, const QString& text, int buttons = Ok);

// Tests answer the box without a person: the responder gets the text and buttons and returns the answer.
void setResponderForTesting(std::function<int(const QString& text, int buttons)> responder);

}  // namespace MessageBox
