#pragma once

#include "tools/panelsim/PanelSimulator.h"

#include <QLoggingCategory>
#include <QtTest>

// The frames a simulated panel received, written under "korvel.test.frames"
// (off unless QT_LOGGING_RULES turns on its info level), one line a frame
// named by the test, its data row and the panel, so that two runs of the
// same tests can be compared frame by frame.
namespace FrameCapture
{

inline const QLoggingCategory &category()
{
    static const QLoggingCategory lc("korvel.test.frames", QtWarningMsg);
    return lc;
}

inline void log(const PanelSimulator &sim, const QString &panel)
{
    if (!category().isInfoEnabled())
        return;
    const QString where = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/')
        + QString::fromLatin1(QTest::currentDataTag()) + QLatin1Char(' ') + panel;
    for (const QByteArray &frame : sim.frames())
        qCInfo(category).noquote() << where << frame.toHex(' ');
}
} // namespace FrameCapture
