/*
 * Empties tblText, then inserts the same four words for each of two types, so loading twice leaves
 * eight rows, not sixteen.
 */
#include "PanelVocabulary.h"

#include "platform/db/DbConnection.h"

#include <QString>
#include <QVariantList>

namespace PanelVocabulary
{

void load(DbConnection &connection)
{
    clear(connection);
    const QString insert = QStringLiteral(
        "INSERT INTO \"tblText\" (\"PanelType\", \"PanelRevision\", \"Type\", \"Number\", \"Text\", "
        "\"TrailingSpace\", \"SpecialToken\") VALUES (13, 1, ?, ?, ?, ?, ?)");
    // The last two values are the TrailingSpace and SpecialToken flags, with -1 as set: FRONT has
    // the first, NAME the second.
    for (int type : { 1, 2 }) {
        connection.exec(insert, { type, 1, QString(), -1, 0 });
        connection.exec(insert, { type, 10, QStringLiteral("FRONT"), -1, 0 });
        connection.exec(insert, { type, 11, QStringLiteral("DOOR"), -1, 0 });
        connection.exec(insert, { type, 20, QStringLiteral("NAME"), 0, -1 });
    }
}

void clear(DbConnection &connection)
{
    connection.exec(QStringLiteral("DELETE FROM \"tblText\""));
}

} // namespace PanelVocabulary
