#pragma once

#include "platform/db/DbConnection.h"

#include <QString>
#include <QStringList>

// Kestrum's three commands on a database opened for its sole use. Each
// works on the connection it is given and never lets go of it, so no other
// program can open the database part-way through.
//
// Failures are thrown as KorvelError with the failing call's own code (an
// operating-system error number, pg_dump's exit status, or the database
// failure code) and its description; the window turns them into its
// numbered messages.
class DatabaseMaintenance
{
public:
    // Whether target names the SQLite database file itself, or one of the
    // files SQLite keeps beside it: compared by canonical path (a symbolic
    // link to the database is the database) and by the file's identity (a
    // second hard link is the same file). Letter case counts, as it does on
    // Linux.
    static bool isDatabaseFile(const QString &databasePath, const QString &target);

    // Writes a complete copy of the database to target, replacing a file of
    // that name only once the copy is whole and on disk. Until then the copy
    // is a file without a name where the file system allows it (else a
    // hidden one beside target that the next backup or start removes), so a
    // killed Kestrum leaves nothing behind.
    // SQLite: the journal is written into the database file, which is then
    // copied as it is (no index is rebuilt) into a new temporary file beside
    // target.
    // PostgreSQL: pg_dump's custom format, run without a shell and ended
    // when Kestrum ends; the password comes from libpq's own sources
    // (PGPASSWORD, ~/.pgpass), never from its command line.
    static void backup(DbConnection &connection, const QString &target);

    // Removes from folder the hidden copies that killed backups left there
    // (none that a running backup is writing). Returns how many.
    static int removeLeftoverCopies(const QString &folder);

    // Removes unused space. SQLite: checkpoints the journal, rebuilds the file
    // with VACUUM (through its journal, so a failure or a killed process
    // leaves the database as it was) and then runs the integrity check,
    // whose findings are thrown. PostgreSQL: VACUUM (FULL, ANALYZE) of
    // every table of the catalog.
    static void compact(DbConnection &connection);

    // SQLite's integrity check: empty when the database is sound, else what
    // the check found (at most MaxIntegrityFindings lines). Nothing to check
    // on PostgreSQL, which keeps its own files sound.
    static QStringList integrityCheck(DbConnection &connection);
    static constexpr int MaxIntegrityFindings = 10;

    // Deletes every account lock of every program.
    static void removeLocks(DbConnection &connection);

    // The pg_dump program that backup() runs.
    static QString pgDumpProgram();

private:
    static void backupSqlite(DbConnection &connection, const QString &target);
    static void backupPostgres(DbConnection &connection, const QString &target);
};
