/*
 * Sends key presses and clicks through QTest, looking up the receiving widget at the moment of
 * each input. Events are processed after each one, so a focus change it causes is in place before
 * the next lookup.
 */
#include "KeyboardInput.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace KeyboardInput
{

namespace
{

QWidget *focusOrFail(const char *what)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        QTest::qFail(
            qPrintable(QStringLiteral("no widget has the keyboard focus for %1").arg(QLatin1String(what))),
            __FILE__, __LINE__);
    // qFail records the failure but does not leave the function, so callers must stop on null
    // themselves.
    return target;
}

} // namespace

bool typeAsKeyboard(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = focusOrFail("a typed key");
        if (!target)
            return false;
        QTest::keyClick(target, c.toLatin1());
        QApplication::processEvents();
    }
    return true;
}

bool pressAsKeyboard(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = focusOrFail("a pressed key");
    if (!target)
        return false;
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
    return true;
}

bool clickAt(QPoint globalPos, Qt::MouseButton button)
{
    QWidget *target = QApplication::widgetAt(globalPos);
    if (!target) {
        QTest::qFail(
            qPrintable(
                QStringLiteral("no widget at (%1, %2) to click").arg(globalPos.x()).arg(globalPos.y())),
            __FILE__, __LINE__);
        return false;
    }
    // mouseClick expects the widget's own coordinates, hence the mapping back from the screen.
    QTest::mouseClick(target, button, Qt::NoModifier, target->mapFromGlobal(globalPos));
    QApplication::processEvents();
    return true;
}

QPoint onScreen(const QWidget *widget, QPoint local)
{
    // (-1, -1) stands for the centre: a 100 by 20 widget gives (49, 9).
    if (local == QPoint(-1, -1))
        local = widget->rect().center();
    return widget->mapToGlobal(local);
}

} // namespace KeyboardInput
