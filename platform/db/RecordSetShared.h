#pragma once

// The rows that a record set shares with its clones, and each one's own
// cursor. Internal to the database layer.

#include "RecordSet.h"
#include "RecordSetData.h"

#include <QHash>
#include <QList>
#include <QPointer>

struct RecordSet::Shared {
    DbConnection connection;
    RecordSetContent content;
    QHash<QString, int> index; // lower-case field name -> column
    QHash<Bookmark, int> bookmarks; // bookmark -> stored row
    Bookmark nextBookmark = 1;
    QList<RecordSet *> views; // the record set and its clones
    bool isOpen = false;

    int fieldIndex(const QString &field) const;
    // The views to signal, guarded: a receiver may delete a clone.
    QList<QPointer<RecordSet>> viewsToNotify() const;
    void rebuildIndex();
    void rebuildBookmarks();

    // Null equals only null; otherwise equal values.
    static bool sameValue(const QVariant &a, const QVariant &b);
    // A value written to a field, in the field's type; throws DbError when
    // it does not convert.
    static QVariant converted(const RecordSetField &field, const QVariant &value);
};

struct RecordSet::SortKey {
    int column;
    bool descending;
};

struct RecordSet::Cursor {
    QString sort;
    QList<SortKey> sortKeys;
    Predicate filter;
    QList<int> visible; // stored rows in the order they are seen
    int position = 0; // in visible; -1 is BOF, visible.size() is EOF
    int deletedCurrent = -1; // stored row deleted while current; position then names the row after it
};
