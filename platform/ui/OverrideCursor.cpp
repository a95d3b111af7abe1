/*
 * Pushes one cursor onto Qt's override stack and pops it once.
 */
#include "OverrideCursor.h"

#include <QCursor>
#include <QGuiApplication>

OverrideCursor::OverrideCursor(Qt::CursorShape shape)
{
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

OverrideCursor::~OverrideCursor()
{
    restore();
}

void OverrideCursor::restore()
{
    // A second pop would remove an outer scope's cursor.
    if (!m_active)
        return;
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}
