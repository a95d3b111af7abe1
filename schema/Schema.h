#pragma once

#include "platform/db/DbConnection.h"

#include <QString>

// Creating a new database: every table of the catalog in the connection's
// dialect, then the seed rows a new database starts with.
namespace Schema
{

// The "Downloader Version" a database must hold in tblVersion.
inline constexpr int DownloaderVersion = 26;
// The Authority of an administrator.
inline constexpr int AdministratorAuthority = 255;

struct SeedOptions {
    QString adminLoginName = QStringLiteral("admin");
    QString adminPassword; // empty: the default-password setting
};

// The password every new operator starts with: the setting "DefaultPassword"
// of QSettings("Orv", "KorvelDL"), shipped as "tulipmaw".
QString defaultPassword();

// The name of one of the catalog's tables that the database already holds
// (in the schema new tables go to), or an empty string when it holds none.
// Throws DbError.
QString firstExistingTable(DbConnection &connection);

// Creates every table and index (no rows). Throws DbError.
void createTables(DbConnection &connection);
// Writes the seed rows of a new database. Throws DbError.
void seed(DbConnection &connection, const SeedOptions &options = {});
// Both, in one transaction.
void createDatabase(DbConnection &connection, const SeedOptions &options = {});

} // namespace Schema
