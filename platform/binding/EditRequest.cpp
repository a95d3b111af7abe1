/*
 * Keeps one process-wide table of handlers, created on first use, and asks them whether an
 * object's property may change. Handlers are found by id for removal and by object for asking, so
 * both indexes must change together. One watch per object drops its handlers when it is destroyed.
 */
#include "EditRequest.h"

#include <QHash>
#include <QMultiHash>

namespace
{
struct Entry {
    QObject *object;
    EditRequest::Handler handler;
};

struct Registry {
    QHash<int, Entry> entries;
    QMultiHash<QObject *, int> byObject;
    QHash<QObject *, QMetaObject::Connection> watches;
    int nextId = 1;
};

Registry &registry()
{
    static Registry r;
    return r;
}
} // namespace

bool EditRequest::request(QObject *object, const QString &property)
{
    Registry &r = registry();
    // Works on a copy of the ids and looks each one up again, so a handler removed by an earlier
    // one is skipped; the first refusal ends the round.
    const QList<int> ids = r.byObject.values(object);
    for (int id : ids) {
        const auto it = r.entries.constFind(id);
        if (it != r.entries.constEnd() && !it->handler(object, property))
            return false;
    }
    return true;
}

int EditRequest::addHandler(QObject *object, Handler handler)
{
    Registry &r = registry();
    const int id = r.nextId++;
    r.entries.insert(id, Entry { object, std::move(handler) });
    r.byObject.insert(object, id);
    if (!r.watches.contains(object)) {
        r.watches.insert(object, QObject::connect(object, &QObject::destroyed, [object] {
            Registry &reg = registry();
            const QList<int> ids = reg.byObject.values(object);
            for (int id : ids)
                reg.entries.remove(id);
            reg.byObject.remove(object);
            reg.watches.remove(object);
        }));
    }
    return id;
}

void EditRequest::removeHandler(int id)
{
    Registry &r = registry();
    const auto it = r.entries.find(id);
    if (it == r.entries.end())
        return;
    QObject *object = it->object;
    r.entries.erase(it);
    r.byObject.remove(object, id);
    // The watch goes with the last handler, so a later addHandler() connects afresh.
    if (!r.byObject.contains(object)) {
        QObject::disconnect(r.watches.value(object));
        r.watches.remove(object);
    }
}
