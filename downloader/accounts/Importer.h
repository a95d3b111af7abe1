#pragma once

#include "platform/db/DbConnection.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlField>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

class frmStatus;
class QWidget;
class RecordSet;

// Copies accounts from another database of this system's tables (the
// source) into the program's database (the destination): first the
// customer rows, asking for a new number where the destination already
// holds an account's number ("Factory Default" accounts are never copied),
// then, account by account, the account's rows in the per-account tables,
// attached to the AccountId its new customer row received.
//
// There is no transaction over the import: each customer row is saved at
// once and each table of an account in one batch. When a failure or the
// operator's Cancel ends the import, the accounts whose tables were not all
// copied are removed again; the accounts copied completely before stay.
//
// Usage: Connections(source, destination), then ImportData(), which throws
// what ends it (KorvelError 61 cancelled, 62 a table failed, the overflow
// error for too many accounts; DbError for the customer rows).
class Importer
{
public:
    // The status window's progress is 16-bit.
    static constexpr int MaxAccounts = 32767;
    static constexpr quint32 OverflowCode = 0x800A0006u;

    explicit Importer(QWidget *statusParent = nullptr);
    ~Importer();
    Importer(const Importer &) = delete;
    Importer &operator=(const Importer &) = delete;

    // Nothing happens when either connection is not open.
    void Connections(const DbConnection &source, const DbConnection &destination);
    void ImportData();

    // The per-account tables in the order they are copied.
    static const QStringList &accountTables();

    // After ImportData: the accounts that came in complete, as
    // (source AccountId, destination AccountId, destination number).
    struct MapEntry {
        qint32 sourceId = 0;
        qint32 destinationId = 0;
        QString accountNumber;
    };
    QList<MapEntry> importedAccounts() const { return m_map; }
    int importedAccountCount() const { return int(m_map.size()); }

    // The status window while a step runs (nullptr otherwise).
    frmStatus *statusWindow() const;

private:
    bool CheckSource();
    bool ImportCustomers();
    QString askForNumber(const QString &sourceNumber);
    bool destinationHolds(const QString &accountNumber);
    void CopyAccountTables(const MapEntry &entry, int position);
    void CopyAccountTable(const QString &tableName, const MapEntry &entry);
    // How a column's value crosses over when the two column types differ.
    QVariant ConvertColumnValue(const QString &tableName, const QString &column, const QVariant &value);
    // Declared type families of the source's columns of a table, by name
    // folded to lower case.
    // Read once per table, before its first value is converted.
    QHash<QString, int> sourceColumnFamilies(const QString &tableName, const QSqlRecord &record);
    void throwIfCanceled() const;
    frmStatus *ShowStatus();
    void HideStatus();
    void removeAccounts(const QList<MapEntry> &entries);

    DbConnection m_source;
    DbConnection m_destination;
    bool m_hasConnections = false;
    QWidget *m_statusParent = nullptr;
    QPointer<frmStatus> m_status;
    int m_statusCount = 0;
    QList<MapEntry> m_map;
    QHash<QString, QHash<QString, int>> m_sourceFamilies;
};
