#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The edit request: a control whose property asks before changing calls
// EditRequest::request() first and changes nothing when it returns false.
// Whoever holds the control (a binding, a form) registers a handler for it;
// an object without handlers may always change. All handlers must agree.
// Used on the user-interface thread only.
class EditRequest
{
public:
    using Handler = std::function<bool(QObject *object, const QString &property)>;

    static bool request(QObject *object, const QString &property);

    // Returns an id for removeHandler(). The handler goes when the object
    // is destroyed.
    static int addHandler(QObject *object, Handler handler);
    static void removeHandler(int id);
};
