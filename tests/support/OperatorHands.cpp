#include "OperatorHands.h"

#include "KeyboardInput.h"
#include "platform/ui/MessageBoxService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

bool OperatorHands::xdotool(const QStringList &arguments)
{
    const int exitCode = QProcess::execute(QStringLiteral("xdotool"), arguments);
    if (exitCode != 0)
        QTest::qFail(qPrintable(QStringLiteral("xdotool %1 ended with %2")
                                    .arg(arguments.join(QLatin1Char(' ')))
                                    .arg(exitCode)),
            __FILE__, __LINE__);
    QCoreApplication::processEvents();
    return exitCode == 0;
}

namespace
{

// The X key name of the keys the tests press; one missing here is a fault
// of the test, told at once.
QString keysymOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("Return");
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    case Qt::Key_Down:
        return QStringLiteral("Down");
    case Qt::Key_Up:
        return QStringLiteral("Up");
    case Qt::Key_Right:
        return QStringLiteral("Right");
    case Qt::Key_Left:
        return QStringLiteral("Left");
    case Qt::Key_Tab:
        return QStringLiteral("Tab");
    case Qt::Key_Home:
        return QStringLiteral("Home");
    case Qt::Key_End:
        return QStringLiteral("End");
    case Qt::Key_Backspace:
        return QStringLiteral("BackSpace");
    case Qt::Key_Delete:
        return QStringLiteral("Delete");
    case Qt::Key_PageUp:
        return QStringLiteral("Prior");
    case Qt::Key_PageDown:
        return QStringLiteral("Next");
    case Qt::Key_Space:
        return QStringLiteral("space");
    case Qt::Key_F2:
        return QStringLiteral("F2");
    case Qt::Key_F4:
        return QStringLiteral("F4");
    default:
        qFatal("no X name for key %d", int(key));
    }
}

} // namespace

bool OperatorHands::xAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && !qEnvironmentVariableIsEmpty("DISPLAY")
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

bool OperatorHands::type(const QString &text) const
{
    if (!throughX())
        return KeyboardInput::typeAsKeyboard(text);
    return xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
        QStringLiteral("--"), text });
}

bool OperatorHands::press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
{
    if (throughX()) {
        QString chord = keysymOf(key);
        if (modifiers & Qt::ShiftModifier)
            chord.prepend(QStringLiteral("shift+"));
        if (modifiers & Qt::ControlModifier)
            chord.prepend(QStringLiteral("ctrl+"));
        return xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord });
    }
    // A window over the cell (a picker, a calendar) has the keyboard to
    // itself while it is up, as the X server would give it.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key, modifiers);
        QApplication::processEvents();
        return true;
    }
    return KeyboardInput::pressAsKeyboard(key, modifiers);
}

bool OperatorHands::click(QPoint global, Approach approach) const
{
    if (throughX())
        return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1") });
    QWidget *under = QApplication::widgetAt(global);
    QWidget *window = under ? under->window() : nullptr;
    if (under && approach == Approach::PointFirst)
        QTest::mouseMove(under, under->mapFromGlobal(global));
    if (!KeyboardInput::clickAt(global))
        return false;
    // Offscreen, a window shown and hidden while the click is handled (a
    // tip) takes the activation along, and no window manager hands it back:
    // the clicked window is what the operator has in front.
    if (window && QGuiApplication::platformName() == QLatin1String("offscreen")
        && !QApplication::activeWindow() && window->isVisible()) {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }
    return true;
}

RealMessageBoxes::RealMessageBoxes(MessageBoxService *scripted)
    : m_scripted(scripted)
{
    MessageBoxService::install(nullptr);
}

RealMessageBoxes::~RealMessageBoxes()
{
    MessageBoxService::install(m_scripted);
}
