#pragma once

#include "platform/db/DbConnection.h"
#include "tools/panelsim/PanelMemory.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The database side of an end-to-end run: accounts that a call can reach,
// due jobs, and what the server left behind (jobs, locks, log rows, tables).
namespace E2eJobs
{
enum class Direction { Upload, Download };

// The phone number of the account numbered n, so that a panel's dialled
// number tells which account it was called for.
QString phoneOf(const QString &accountNumber);

// Makes the account reachable by phone (phoneOf), in the "Dealer" folder,
// with the downloader code "12345" and no dealer code.
void makeReachable(DbConnection &db, qint32 accountId, const QString &accountNumber);

// A revision 1.6 account filled in every table (the fixture's typical
// limits, with every alarm priority and event mask a panel has and no row a
// panel has no room for), reachable by phone, with the downloader code
// "12345".
qint32 createFilled(DbConnection &db, const QString &accountNumber);
// A revision 1.6 account with its customer and system rows only: a panel
// that has not been uploaded yet.
qint32 createEmpty(DbConnection &db, const QString &accountNumber);

// The job columns of the data groups that the calls move: every group of a
// panel (the history in uploads only); the programmable groups, which no
// panel holds, are left alone ("don't transfer").
const QStringList &movedGroups();
// The tables those groups fill, and the columns of theirs that no panel
// carries (the account's own counts and settings, the last-loaded codes).
const QStringList &movedTables();
const QStringList &notCarried();
// The tables and columns ("table.column") that only uploads fill: the
// buddies, the history and the settings a bus module announces. A download
// leaves the panel's own in place.
const QStringList &uploadedOnly();
// The tables of the panel's record groups, whose rows travel as the
// records' bytes carry them.
const QStringList &recordTables();
// The groups that a download writes, as the panel simulator names them.
const QStringList &movedPanelGroups();
// A snapshot of those groups without the elements that only uploads read:
// what a download decides.
QMap<PanelMemory::Key, QByteArray> withoutUploadOnly(QMap<PanelMemory::Key, QByteArray> snapshot);

// A one-time dial-out job that is due now, moving those groups one way.
void insertDueJob(DbConnection &db, qint32 accountId, Direction direction);

int count(DbConnection &db, const QString &table, const QString &where = {}, const QVariantList &values = {});
QStringList logRows(DbConnection &db, const QString &accountNumber);

// A blank panel whose counts (count items 1 to 14) match the account's
// system row.
PanelMemory countsOf(DbConnection &db, qint32 accountId);

// Every moved table of the account as text, one line per row in key order,
// a record's row as its bytes carry it, without the AccountId and the tables
// and columns left out: tables compare equal when the programming is the
// same.
QMap<QString, QStringList> tables(DbConnection &db, qint32 accountId, const QStringList &leaveOut = {});
// The lines where two accounts' tables differ, for a failure message.
QStringList differences(const QMap<QString, QStringList> &a, const QMap<QString, QStringList> &b);
} // namespace E2eJobs
