#pragma once

#include "platform/ui/MessageBoxService.h"

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

// A message-box service for tests: it installs itself for its lifetime,
// answers every request from queues of scripted answers and records what was
// asked. A box whose queue is empty gets its default button (OK, Yes, ...),
// an input box its default text, a file dialog an empty name (cancelled).
class ScriptedMessageBoxService : public MessageBoxService
{
public:
    enum class Kind { MessageBox, InputBox, OpenFile, SaveFile };

    struct Request {
        Kind kind = Kind::MessageBox;
        QString text; // message, prompt, or dialog title for file dialogs
        QString title; // resolved: the program's title when none was given
        int style = 0; // message boxes: buttons + icon + default button
        QString helpFile;
        int context = 0;
        QString defaultText; // input boxes; the folder for file dialogs
        QString filter; // file dialogs
        QPointer<QWidget> parent; // the window the box belongs to (MessageBoxService::dialogParent())

        Buttons buttons() const { return buttonsOf(style); }
        Icon icon() const { return iconOf(style); }
    };

    ScriptedMessageBoxService();
    ~ScriptedMessageBoxService() override;

    void queueAnswer(int answer);
    void queueInput(std::optional<QString> text);
    void queueFileName(const QString &path);
    // Called for each message box before its answer is taken from the queue;
    // a handler returning a value answers the box itself. Lets a test act
    // while a box is up (the box is modal to the caller).
    void setHandler(std::function<std::optional<int>(const Request &)> handler);

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> messageBoxes() const;
    // The texts of the message boxes shown, in order.
    QStringList texts() const;
    Request last() const; // an empty request when nothing was asked
    int pendingAnswers() const;
    void clear();

protected:
    int showMessageBox(
        const QString &text, int style, const QString &title, const QString &helpFile, int context) override;
    std::optional<QString> showInputBox(
        const QString &prompt, const QString &title, const QString &defaultText) override;
    QString showOpenFileDialog(const QString &title, const QString &folder, const QString &filter) override;
    QString showSaveFileDialog(const QString &title, const QString &folder, const QString &filter) override;

private:
    // Both file dialogs are recorded and answered alike, from one queue.
    QString answerFileDialog(Kind kind, const QString &title, const QString &folder, const QString &filter);

    MessageBoxService *m_previous = nullptr;
    QList<Request> m_requests;
    QQueue<int> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_fileNames;
    std::function<std::optional<int>(const Request &)> m_handler;
};
