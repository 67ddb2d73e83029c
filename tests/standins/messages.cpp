/*
 * Answers message boxes in tests with the function a test sets; without one, it prints the text to
 * stderr and answers as Esc would.
 */
#include <cstdio>

#include "platform/app/messagebox.h"
#include "standins.h"

namespace {

std::function<int(const QString&, int)>& script() {
    static std::function<int(const QString&, int)> answer;
    return answer;
}

}  // namespace

int MessageBox::show(QWidget*, const QString& text, int buttons) {
    if (script()) return script()(text, buttons);
    std::fprintf(stderr, "message box answered with Esc: %s\n", qPrintable(text));
    // Cancel for OK/Cancel, No for Yes/No, otherwise OK.
    return buttons == OkCancel ? AnswerCancel : buttons == YesNo ? AnswerNo : AnswerOk;
}

Restore StandIn::answerMessages(std::function<int(const QString&, int)> answer) {
    script() = std::move(answer);
    return Restore([] { script() = nullptr; });
}
