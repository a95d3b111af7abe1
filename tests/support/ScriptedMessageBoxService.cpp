/*
 * Answers the dialogs of the code under test without showing a window. Each show call first
 * appends a Request to m_requests, then takes its answer from the front of the matching queue, or
 * a default when that queue is empty; message boxes ask the handler before the queue. A test fills
 * the queues in the order in which the dialogs will come up and reads the record afterwards.
 */
#include "ScriptedMessageBoxService.h"

ScriptedMessageBoxService::ScriptedMessageBoxService()
    : m_previous(MessageBoxService::instance())
{
    MessageBoxService::install(this);
}

ScriptedMessageBoxService::~ScriptedMessageBoxService()
{
    // Another service may have been installed since; it stays in place then.
    if (MessageBoxService::instance() == this)
        MessageBoxService::install(m_previous);
}

void ScriptedMessageBoxService::queueAnswer(int answer)
{
    m_answers.enqueue(answer);
}

void ScriptedMessageBoxService::queueInput(std::optional<QString> text)
{
    // A queued std::nullopt is an entry like any other: showInputBox() returns it instead of
    // falling back to the default text.
    m_inputs.enqueue(std::move(text));
}

void ScriptedMessageBoxService::queueFileName(const QString &path)
{
    m_fileNames.enqueue(path);
}

void ScriptedMessageBoxService::setHandler(std::function<std::optional<int>(const Request &)> handler)
{
    m_handler = std::move(handler);
}

QList<ScriptedMessageBoxService::Request> ScriptedMessageBoxService::messageBoxes() const
{
    QList<Request> boxes;
    for (const Request &request : m_requests) {
        if (request.kind == Kind::MessageBox)
            boxes.append(request);
    }
    return boxes;
}

QStringList ScriptedMessageBoxService::texts() const
{
    QStringList result;
    for (const Request &request : messageBoxes())
        result.append(request.text);
    return result;
}

ScriptedMessageBoxService::Request ScriptedMessageBoxService::last() const
{
    return m_requests.isEmpty() ? Request {} : m_requests.last();
}

int ScriptedMessageBoxService::pendingAnswers() const
{
    // Zero at the end of a test means that no scripted answer was left unused.
    return int(m_answers.size() + m_inputs.size() + m_fileNames.size());
}

void ScriptedMessageBoxService::clear()
{
    // The handler stays set; only the record and the queued answers go.
    m_requests.clear();
    m_answers.clear();
    m_inputs.clear();
    m_fileNames.clear();
}

int ScriptedMessageBoxService::showMessageBox(
    const QString &text, int style, const QString &title, const QString &helpFile, int context)
{
    Request request;
    request.kind = Kind::MessageBox;
    request.text = text;
    request.title = title;
    request.style = style;
    request.helpFile = helpFile;
    request.context = context;
    request.parent = dialogParent();
    // Recorded before the handler runs, so a handler that looks at last() or requests() already
    // finds this box there.
    m_requests.append(request);
    if (m_handler) {
        // A box answered here takes nothing from the queue; its next answer is kept for the next
        // box.
        if (const std::optional<int> answer = m_handler(request))
            return *answer;
    }
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    return defaultAnswerOf(style);
}

std::optional<QString> ScriptedMessageBoxService::showInputBox(
    const QString &prompt, const QString &title, const QString &defaultText)
{
    Request request;
    request.kind = Kind::InputBox;
    request.text = prompt;
    request.title = title;
    request.defaultText = defaultText;
    m_requests.append(request);
    if (!m_inputs.isEmpty())
        return m_inputs.dequeue();
    return defaultText;
}

QString ScriptedMessageBoxService::showOpenFileDialog(
    const QString &title, const QString &folder, const QString &filter)
{
    return answerFileDialog(Kind::OpenFile, title, folder, filter);
}

QString ScriptedMessageBoxService::showSaveFileDialog(
    const QString &title, const QString &folder, const QString &filter)
{
    return answerFileDialog(Kind::SaveFile, title, folder, filter);
}

QString ScriptedMessageBoxService::answerFileDialog(
    Kind kind, const QString &title, const QString &folder, const QString &filter)
{
    Request request;
    request.kind = kind;
    request.text = title;
    request.title = title;
    request.defaultText = folder;
    request.filter = filter;
    m_requests.append(request);
    return m_fileNames.isEmpty() ? QString() : m_fileNames.dequeue();
}
