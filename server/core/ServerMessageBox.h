#pragma once

#include <QString>
#include <functional>

// The server's message boxes. Tests replace the presenter to answer them
// without a screen; the default shows a QMessageBox (and only logs when no
// widget application runs).
class ServerMessageBox
{
public:
    enum Icon { Information, Warning, Critical, Question };
    enum Buttons { Ok, YesNo };
    enum Answer { AnswerOk, AnswerYes, AnswerNo };

    using Presenter = std::function<Answer(Icon, const QString &caption, const QString &text, Buttons)>;

    static Answer show(Icon icon, const QString &caption, const QString &text, Buttons buttons = Ok);
    static void setPresenter(Presenter presenter);
};
