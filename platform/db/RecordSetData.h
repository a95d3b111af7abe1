#pragma once

// The rows of a record set as its clones share them, and as a persistence
// file holds them. Internal to the database layer.

#include "RecordSet.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <vector>

struct RecordSetField {
    QString name;
    QMetaType type;
    bool inTable = false; // a column of the update table
    bool autoNumber = false; // numbered by the database

    bool isUpdatable() const { return inTable && !autoNumber; }
};

struct RecordSetRow {
    QVariantList original; // as read from the database (nulls for an added row)
    QVariantList current;
    RecordSet::RowStatus status = RecordSet::RowStatus::Unmodified;
    bool added = false; // added here and not yet written
    bool gone = false; // no longer part of the rows: deleted and written, or an added row dropped
    RecordSet::Bookmark bookmark = RecordSet::NoBookmark;

    bool isLive() const { return !gone && status != RecordSet::RowStatus::Deleted; }
    bool isPending() const { return !gone && status != RecordSet::RowStatus::Unmodified; }
};

// Everything that a persistence file restores.
struct RecordSetContent {
    QString sql;
    QVariantList params;
    QString updateTable;
    QStringList keyColumns;
    QList<RecordSetField> fields;
    std::vector<RecordSetRow> rows;
    QString sort; // the sort of the record set that saved the file
};

// Writes and reads persistence files: a versioned binary encoding of the
// field names and types, every row's values as read and as current, its
// status, and the deleted rows. Files are written atomically and readable by
// their owner only, as they may hold access codes.
namespace RecordSetFile
{
// sort replaces content.sort (the saving record set's own).
void write(const QString &path, const RecordSetContent &content, const QString &sort,
    RecordSet::SaveOptions options);
// Throws DbError (Other) naming the file when it is missing or damaged.
RecordSetContent read(const QString &path);
} // namespace RecordSetFile
