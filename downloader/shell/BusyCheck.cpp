/*
 * Looks up two properties by name on arbitrary objects, so a window takes part without a shared
 * base class. busyWindows asks isBusy about one object at a time, and isBusy reads both answers
 * through readProperty.
 */
#include "BusyCheck.h"

#include <QMetaProperty>

namespace BusyCheck
{

namespace
{

// A property read by name, declared or dynamic, without regard to case.
QVariant readProperty(const QObject *object, const char *name)
{
    const QMetaObject *meta = object->metaObject();
    // Declared properties come first and the first match ends the search: one that cannot be read
    // yields an invalid value, even if a dynamic property has the same name.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (qstricmp(property.name(), name) == 0)
            return property.isReadable() ? property.read(object) : QVariant();
    }
    const QList<QByteArray> dynamicNames = object->dynamicPropertyNames();
    for (const QByteArray &dynamicName : dynamicNames) {
        if (qstricmp(dynamicName.constData(), name) == 0)
            return object->property(dynamicName.constData());
    }
    return {};
}

} // namespace

bool isBusy(const QObject *window, QString *message)
{
    if (!window)
        return false;
    const QVariant busy = readProperty(window, "Busy");
    if (!busy.isValid() || !busy.canConvert<bool>() || !busy.toBool())
        return false;
    // Written only for a busy window; otherwise the caller's string stays as it was.
    if (message)
        *message = readProperty(window, "BusyMessage").toString();
    return true;
}

QList<BusyWindow> busyWindows(const QList<QObject *> &windows)
{
    QList<BusyWindow> result;
    for (QObject *window : windows) {
        QString message;
        if (isBusy(window, &message))
            result.append({ window, message });
    }
    return result;
}

} // namespace BusyCheck
