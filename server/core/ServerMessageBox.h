#pragma once

#include <QString>
#include <functional>

// The server's message boxes. Tests replace the presenter to answer them;
// the default shows a QMessageBox on the main thread of a widget application
// with a screen, and otherwise only logs the message (a Yes/No question is
// then answered No).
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
