/*
 * Shows message, input and file dialogs through a service that can be replaced. The public calls
 * fill in a missing title where they take one for a message or input box, then hand over to
 * virtual show functions, which the widget service here carries out with real Qt dialogs. A
 * message box's style packs icon, buttons and default button into one number; answersOf() and
 * defaultAnswerOf() take the buttons out of it, and the widget service maps answers to Qt buttons
 * and back. The installed service, program title, parent scope and box count are shared by the
 * whole process.
 */
#include "MessageBoxService.h"

#include "FileDialog.h"
#include "HelpService.h"
#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace
{

// Shows real Qt dialogs, parented to the window they are raised for.
// Message and input boxes have a title and a close button, no minimize or
// maximize button: they are of fixed size.
constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// The width of an input box's prompt, in pixels.
constexpr int InputPromptWidth = 360;

// Each call runs its dialog with exec(), so it returns only once the operator has answered, while
// the event loop goes on serving the rest of the program.
class WidgetMessageBoxService final : public MessageBoxService
{
protected:
    int showMessageBox(
        const QString &text, int style, const QString &title, const QString &helpFile, int context) override
    {
        QMessageBox box(dialogParent());
        box.setWindowFlags(FixedDialogFlags);
        box.setWindowTitle(title);
        box.setText(text);
        switch (iconOf(style)) {
        case Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Information:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
        }
        const QList<Answer> answers = answersOf(style);
        // Filled in the same order as answers, so an index found in one list is valid in the
        // other.
        QList<QAbstractButton *> buttons;
        for (Answer answer : answers) {
            QMessageBox::StandardButton standard = QMessageBox::Ok;
            switch (answer) {
            case Ok:
                standard = QMessageBox::Ok;
                break;
            case Cancel:
                standard = QMessageBox::Cancel;
                break;
            case Abort:
                standard = QMessageBox::Abort;
                break;
            case Retry:
                standard = QMessageBox::Retry;
                break;
            case Ignore:
                standard = QMessageBox::Ignore;
                break;
            case Yes:
                standard = QMessageBox::Yes;
                break;
            case No:
                standard = QMessageBox::No;
                break;
            }
            buttons.append(box.addButton(standard));
        }
        const int defaultIndex = answers.indexOf(defaultAnswerOf(style));
        if (defaultIndex >= 0)
            box.setDefaultButton(qobject_cast<QPushButton *>(buttons.at(defaultIndex)));
        // The Help button stays out of the buttons list, so it is never taken for an answer or
        // made the default.
        QAbstractButton *help = nullptr;
        if (!helpFile.isEmpty())
            help = box.addButton(QMessageBox::Help);
        // Any button ends exec(), Help included, so the box is shown again after help was opened.
        for (;;) {
            box.exec();
            QAbstractButton *clicked = box.clickedButton();
            if (help && clicked == help) {
                HelpService::showHelp(helpFile, HelpService::ShowContext, context);
                continue;
            }
            const int index = buttons.indexOf(clicked);
            if (index >= 0)
                return answers.at(index);
            // Closed without a button (Escape): Cancel where offered, else the
            // only button of an OK box.
            if (answers.contains(Cancel))
                return Cancel;
            // With several answers and no Cancel, as with Yes and No, closing the box decides
            // nothing and the loop shows it again.
            if (answers.size() == 1)
                return answers.first();
        }
    }

    std::optional<QString> showInputBox(
        const QString &prompt, const QString &title, const QString &defaultText) override
    {
        QInputDialog dialog(dialogParent(), FixedDialogFlags);
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        // A long prompt wraps instead of making the box as wide as the screen.
        if (auto *label = dialog.findChild<QLabel *>())
            WindowFit::fitWrappedLabel(label, InputPromptWidth);
        // No value means cancelled, which the caller can tell from an empty text that was
        // accepted.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    QString showOpenFileDialog(const QString &title, const QString &folder, const QString &filter) override
    {
        return FileDialog::getOpenFileName(dialogParent(), title, folder, filter);
    }

    QString showSaveFileDialog(const QString &title, const QString &folder, const QString &filter) override
    {
        return FileDialog::getSaveFileName(dialogParent(), title, folder, filter);
    }
};

MessageBoxService *g_installed = nullptr;

MessageBoxService *widgetService()
{
    static WidgetMessageBoxService service;
    return &service;
}

} // namespace

MessageBoxService::~MessageBoxService() = default;

// The order matters: defaultAnswerOf() uses a position in this list. An unknown button set gives a
// lone OK, so the list is never empty.
QList<MessageBoxService::Answer> MessageBoxService::answersOf(int style)
{
    switch (buttonsOf(style)) {
    case OkCancel:
        return { Ok, Cancel };
    case AbortRetryIgnore:
        return { Abort, Retry, Ignore };
    case YesNoCancel:
        return { Yes, No, Cancel };
    case YesNo:
        return { Yes, No };
    case RetryCancel:
        return { Retry, Cancel };
    case OkOnly:
    default:
        return { Ok };
    }
}

MessageBoxService::Answer MessageBoxService::defaultAnswerOf(int style)
{
    const QList<Answer> answers = answersOf(style);
    // The shift turns the masked bits into a position: 0x200 gives 2, which is Cancel for Yes, No,
    // Cancel. With only OK and Cancel that position does not exist, and the first answer is used.
    const int index = (style & DefaultButtonMask) >> 8;
    return answers.value(index, answers.first());
}

namespace
{
QString g_programTitle;
// A QPointer turns null when its widget is destroyed, so dialogParent() then falls back to the
// active window instead of using a dead pointer.
QPointer<QWidget> g_scopeWidget;
} // namespace

// Scopes nest: each remembers the widget before it and puts it back at its end, so they must end
// in reverse order, as local objects do.
MessageBoxService::ParentScope::ParentScope(QWidget *widget)
    : m_previous(g_scopeWidget)
{
    g_scopeWidget = widget;
}

MessageBoxService::ParentScope::~ParentScope()
{
    g_scopeWidget = m_previous;
}

QWidget *MessageBoxService::dialogParent()
{
    // The widget may be a control deep inside a page; the dialog is parented to its top-level
    // window. Without a scope or an active window the result is nullptr and the dialog has no
    // parent.
    if (g_scopeWidget)
        return g_scopeWidget->window();
    return QApplication::activeWindow();
}

void MessageBoxService::setProgramTitle(const QString &title)
{
    g_programTitle = title;
}

QString MessageBoxService::programTitle()
{
    return g_programTitle.isEmpty() ? QGuiApplication::applicationDisplayName() : g_programTitle;
}

MessageBoxService *MessageBoxService::instance()
{
    return g_installed ? g_installed : widgetService();
}

void MessageBoxService::install(MessageBoxService *service)
{
    // As the service is not owned, it must outlive its use here; nullptr or the widget service
    // itself brings back the real dialogs.
    g_installed = service == widgetService() ? nullptr : service;
}

namespace
{
quint64 boxesShown = 0;
} // namespace

quint64 MessageBoxService::messageBoxesShown()
{
    return boxesShown;
}

int MessageBoxService::messageBox(
    const QString &text, int style, const QString &title, const QString &helpFile, int context)
{
    // Counted before the box is shown, so a box still open is already included. Input and file
    // dialogs are not counted, nor is a box shown again after Help.
    ++boxesShown;
    return showMessageBox(text, style, title.isEmpty() ? programTitle() : title, helpFile, context);
}

int MessageBoxService::messageBox(QWidget *parent, const QString &text, int style, const QString &title,
    const QString &helpFile, int context)
{
    // The scope lasts until the box is answered, so a dialog raised meanwhile without a parent of
    // its own also belongs to this window. A null parent leaves the choice to the active window.
    const ParentScope scope(parent);
    return messageBox(text, style, title, helpFile, context);
}

std::optional<QString> MessageBoxService::inputBox(
    const QString &prompt, const QString &title, const QString &defaultText)
{
    return showInputBox(prompt, title.isEmpty() ? programTitle() : title, defaultText);
}

QString MessageBoxService::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    return showOpenFileDialog(title, folder, filter);
}

QString MessageBoxService::saveFileName(const QString &title, const QString &folder, const QString &filter)
{
    return showSaveFileDialog(title, folder, filter);
}
