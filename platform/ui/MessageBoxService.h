#pragma once

#include <QPointer>
#include <QString>
#include <optional>

class QWidget;

// Every message box, input box and file dialog of the desktop programs goes
// through the installed service, so that tests can answer them from a script
// on the offscreen platform (ScriptedMessageBoxService in tests/support).
//
// Styles and answers keep the message-box numbering the programs were written
// with: a style is a button set plus an icon (plus, optionally, which button
// is the default), and an answer is the button pressed.
class MessageBoxService
{
public:
    enum Buttons {
        OkOnly = 0,
        OkCancel = 1,
        AbortRetryIgnore = 2,
        YesNoCancel = 3,
        YesNo = 4,
        RetryCancel = 5,
    };
    enum Icon {
        NoIcon = 0,
        Critical = 16, // stop
        Question = 32,
        Exclamation = 48,
        Information = 64,
    };
    enum DefaultButton {
        DefaultButton1 = 0,
        DefaultButton2 = 256,
        DefaultButton3 = 512,
    };
    enum Answer {
        Ok = 1,
        Cancel = 2,
        Abort = 3,
        Retry = 4,
        Ignore = 5,
        Yes = 6,
        No = 7,
    };

    static constexpr int ButtonsMask = 0x0f;
    static constexpr int IconMask = 0xf0;
    static constexpr int DefaultButtonMask = 0xf00;

    static Buttons buttonsOf(int style) { return Buttons(style & ButtonsMask); }
    static Icon iconOf(int style) { return Icon(style & IconMask); }
    // The answers a style offers, in the order the buttons stand.
    static QList<Answer> answersOf(int style);
    // The answer of the default button (what Enter gives).
    static Answer defaultAnswerOf(int style);

    // The program's title: used as the title of every box that is given none.
    // The title of message boxes: the program's name. Kept here rather than
    // as the application display name, which the platform would append to
    // every window title ("... - [Account Manager] — Korvel Downloader").
    static void setProgramTitle(const QString &title);
    static QString programTitle();

    virtual ~MessageBoxService();

    // The service in use: the installed one, else the one showing real
    // dialogs. install(nullptr) goes back to the real one.
    static MessageBoxService *instance();
    static void install(MessageBoxService *service);

    // Shows a message box and returns the button pressed. An empty title
    // means the program's title. helpFile and context attach help to the box.
    int messageBox(const QString &text, int style = OkOnly, const QString &title = {},
        const QString &helpFile = {}, int context = 0);
    // The same for a widget: the box belongs to the widget's window, so that
    // window (and, inside a workspace, the widget's child window) is the one
    // in front again when the box is answered.
    int messageBox(QWidget *parent, const QString &text, int style = OkOnly, const QString &title = {},
        const QString &helpFile = {}, int context = 0);
    // How many message boxes the program has shown so far: a step that
    // compares it before and after knows whether the operator was told.
    static quint64 messageBoxesShown();
    // Asks for one line of text; no value when the operator cancels.
    std::optional<QString> inputBox(
        const QString &prompt, const QString &title = {}, const QString &defaultText = {});
    // File dialogs; an empty result when the operator cancels. filter is in
    // Qt's form, e.g. "Databases (*.db *.mdb)". An empty folder is the user's
    // documents folder. The dialogs never read the contents of the files they
    // list (see FileDialog).
    QString openFileName(const QString &title, const QString &folder, const QString &filter);
    QString saveFileName(const QString &title, const QString &folder, const QString &filter);

    // While one lives, every box, input box and file dialog belongs to the
    // window of the widget given (a grid committing a cell: the conversions it
    // runs tell the operator from deep inside, without a widget of their own).
    class ParentScope
    {
    public:
        explicit ParentScope(QWidget *widget);
        ~ParentScope();
        ParentScope(const ParentScope &) = delete;
        ParentScope &operator=(const ParentScope &) = delete;

    private:
        QPointer<QWidget> m_previous;
    };
    // The window a box raised now belongs to: the innermost scope's widget's
    // window, else the active window (nullptr when there is neither).
    static QWidget *dialogParent();

protected:
    // The same requests with the title already resolved.
    virtual int showMessageBox(
        const QString &text, int style, const QString &title, const QString &helpFile, int context)
        = 0;
    virtual std::optional<QString> showInputBox(
        const QString &prompt, const QString &title, const QString &defaultText)
        = 0;
    virtual QString showOpenFileDialog(const QString &title, const QString &folder, const QString &filter)
        = 0;
    virtual QString showSaveFileDialog(const QString &title, const QString &folder, const QString &filter)
        = 0;
};
