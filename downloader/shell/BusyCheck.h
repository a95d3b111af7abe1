#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// Asks windows whether they may close now. A window that must not close
// during a long operation offers the Boolean property "Busy" and the String
// property "BusyMessage" (a phrase that completes the refusal sentence). The
// properties are read by name at run time, without regard to letter case; a
// window without them, or whose answer cannot be read, is not busy.
namespace BusyCheck
{

struct BusyWindow {
    QPointer<QObject> window;
    QString message;
};

// Whether the object reports Busy; message receives its BusyMessage.
bool isBusy(const QObject *window, QString *message = nullptr);

// The busy windows among the given ones, in their order.
QList<BusyWindow> busyWindows(const QList<QObject *> &windows);

} // namespace BusyCheck
