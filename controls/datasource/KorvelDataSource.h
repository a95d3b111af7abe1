#pragma once

#include "DataSourceGroup.h"
#include "DataSourceProgress.h"
#include "common/KorvelError.h"
#include "platform/db/DbConnection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>

class PanelRecordSets;
class RecordSet;

// One account's panel programming while it is edited, printed or copied: one
// record set per data group, opened on first request, validated on request,
// saved in one transaction with a file cache that undoes a failed save, and
// copied from another account.
//
// Configure it (Validate, then AccountNumber and Connection or
// ConnectionString, in any order); it opens its Customer and System groups on
// the write that completes the configuration, after which the configuration
// is read-only. Created by ProgID "KorvelActiveX.KorvelDataSource".
class KorvelDataSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant AccountId READ accountId)
    Q_PROPERTY(QString AccountNumber READ accountNumber WRITE setAccountNumber)
    Q_PROPERTY(DbConnection Connection READ connection WRITE setConnection)
    Q_PROPERTY(QString ConnectionString READ connectionString WRITE setConnectionString)
    Q_PROPERTY(bool Validate READ validate WRITE setValidate)

public:
    // The numbered errors raised to callers (0x80040200 + n).
    enum kdsError : quint32 {
        kdsErrorDataBase = 0x80040232, // 50: opening failed
        kdsErrorCustomerTableMissing = 0x80040233, // 51
        kdsErrorInvalidCustomer = 0x80040234, // 52
        kdsErrorInvalidSystem = 0x80040235, // 53
        kdsErrorInvalidAccess = 0x80040236, // 54: not raised
        kdsErrorPropertyReadOnly = 0x80040237, // 55
        kdsErrorInvalidPartition = 0x80040238, // 56
        kdsErrorDbUpdate = 0x80040239, // 57
        kdsErrorPhoneTable = 0x8004023A, // 58: shown, not raised
        kdsErrorPhonePagerTable = 0x8004023B, // 59: not raised
        kdsErrorAccessoryModulesTable = 0x8004023C, // 60: shown, not raised
        kdsOperationCanceled = 0x8004023D, // 61
        kdserrorcopyfailed = 0x8004023E, // 62
    };
    Q_ENUM(kdsError)
    // 61 by name, with the text every raise of it gives.
    static constexpr ErrorName Canceled { KorvelError::numberOf(kdsOperationCanceled),
        u"The current operation was canceled by the user." };
    // Raised with the plain code 3, not 0x80040200 + 3: a save refused
    // because another connection holds records locked.
    static constexpr qint32 RecordsLockedCode = 3;

    // How Copy waits between retries of a locked save (seconds, events
    // running meanwhile).
    using Waiter = std::function<void(int seconds)>;

    Q_INVOKABLE explicit KorvelDataSource(QObject *parent = nullptr);
    ~KorvelDataSource() override;

    // The Customer row's AccountId (requests the Customer group).
    QVariant accountId();
    QString accountNumber() const { return m_accountNumber; }
    void setAccountNumber(const QString &accountNumber);
    // The connection in use: the caller's, or the one opened from the
    // connection string.
    DbConnection connection() const { return m_connection; }
    void setConnection(const DbConnection &connection);
    QString connectionString() const { return m_connectionString; }
    // "Provider=...;..." or "File Name=<data-link file>".
    void setConnectionString(const QString &connectionString);
    bool validate() const { return m_validate; }
    void setValidate(bool validate);
    bool isOpened() const { return m_opened; }

    // The data groups. Each opens on its first request and is the same
    // record set on every later one. BusModules, Docketts, Phone and
    // PhonePager show their failure in the error box and return nullptr.
    Q_INVOKABLE RecordSet *AccessCode() { return group(DataSourceGroup::AccessCode); }
    Q_INVOKABLE RecordSet *Action() { return group(DataSourceGroup::Action); }
    Q_INVOKABLE RecordSet *Buddy() { return group(DataSourceGroup::Buddy); }
    Q_INVOKABLE RecordSet *LED() { return group(DataSourceGroup::LED); }
    Q_INVOKABLE RecordSet *BusModules() { return group(DataSourceGroup::BusModules); }
    Q_INVOKABLE RecordSet *BusModuleText() { return group(DataSourceGroup::BusModuleText); }
    Q_INVOKABLE RecordSet *Customer() { return group(DataSourceGroup::Customer); }
    Q_INVOKABLE RecordSet *EventAlarmPriorityMask() { return group(DataSourceGroup::EventAlarmPriorityMask); }
    Q_INVOKABLE RecordSet *EventReportingMask() { return group(DataSourceGroup::EventReportingMask); }
    Q_INVOKABLE RecordSet *FixedOutputs() { return group(DataSourceGroup::FixedOutputs); }
    Q_INVOKABLE RecordSet *HistoryBuffer() { return group(DataSourceGroup::HistoryBuffer); }
    Q_INVOKABLE RecordSet *Holiday() { return group(DataSourceGroup::Holiday); }
    Q_INVOKABLE RecordSet *MenuOutputControl() { return group(DataSourceGroup::MenuOutputControl); }
    Q_INVOKABLE RecordSet *OutputCondition() { return group(DataSourceGroup::OutputCondition); }
    Q_INVOKABLE RecordSet *OutputStatement() { return group(DataSourceGroup::OutputStatement); }
    Q_INVOKABLE RecordSet *Partition() { return group(DataSourceGroup::Partition); }
    Q_INVOKABLE RecordSet *Phone() { return group(DataSourceGroup::Phone); }
    Q_INVOKABLE RecordSet *PhonePager() { return group(DataSourceGroup::PhonePager); }
    Q_INVOKABLE RecordSet *ProgrammableAuthorityLevel()
    {
        return group(DataSourceGroup::ProgrammableAuthorityLevel);
    }
    Q_INVOKABLE RecordSet *ProgrammableGroup() { return group(DataSourceGroup::ProgrammableGroup); }
    Q_INVOKABLE RecordSet *Schedule() { return group(DataSourceGroup::Schedule); }
    Q_INVOKABLE RecordSet *Sensor() { return group(DataSourceGroup::Sensor); }
    Q_INVOKABLE RecordSet *Docketts() { return group(DataSourceGroup::Docketts); }
    Q_INVOKABLE RecordSet *System() { return group(DataSourceGroup::System); }
    RecordSet *group(DataSourceGroup::Id id);
    // The group if it is held already, else nullptr (opens nothing).
    RecordSet *heldGroup(DataSourceGroup::Id id) const { return m_groups.at(id); }

    // What a binding gets for a data-member name (without regard to case):
    // runs the opening step, then the named group; the empty name gives
    // Customer; any other name (LED among them) nullptr.
    Q_INVOKABLE RecordSet *dataMember(const QString &name);
    // The 23 data members, in the order they are announced.
    static QStringList dataMembers();

    // Moves Partition to the row of partNumber (it stays put when there is
    // none) and a held MenuOutputControl to the first row of that partition.
    Q_INVOKABLE void SelectPartition(quint8 partNumber);
    // Saves every held group in one transaction. Throws KorvelError 61, 57,
    // 31, or the plain code 3 when another connection holds records locked;
    // whenever the save fails after it began writing, every record set is
    // put back as it was before the call (pending changes intact). Refused
    // (57) while an Update or Copy of this data source is running.
    Q_INVOKABLE void Update();
    // Appends the programming of objSourcePanel's account (every group but
    // Customer and HistoryBuffer) to this account and saves it. Throws
    // KorvelError 61 or 62 (also while an Update or Copy is running).
    Q_INVOKABLE void Copy(KorvelDataSource *objSourcePanel);
    void CopyTable(RecordSet *source, RecordSet *destination, const QString &name);

    // The host's progress interface (not owned; it must outlive the data
    // source's operations). Without one the data source shows frmStatus.
    void setProgressInterface(DataSourceProgress *progress);
    DataSourceProgress *progressInterface() const { return m_hostProgress; }

    // The progress shared by nested operations through a use count.
    DataSourceProgress *AcquireStatusForm();
    void ReleaseStatusForm();

    void setWaiter(Waiter waiter);

private:
    void openIfReady();
    void dropGroups();
    DbConnection openOwnConnection() const;
    RecordSet *openCustomer();
    RecordSet *openTableGroup(const DataSourceGroup &group);
    RecordSet *openSelection(const DataSourceGroup &group);
    void save();

    QString m_accountNumber;
    QString m_connectionString;
    DbConnection m_connection;
    bool m_hasConnection = false;
    bool m_ownConnection = false;
    bool m_validate = false;
    bool m_opened = false;
    bool m_busy = false; // an Update or Copy is running
    std::unique_ptr<PanelRecordSets> m_recordSets;
    std::array<RecordSet *, DataSourceGroup::Count> m_groups {};
    std::unique_ptr<DataSourceProgress> m_ownProgress; // frmStatus, when the host gave none
    DataSourceProgress *m_hostProgress = nullptr;
    DataSourceProgress *m_progress = nullptr; // in use while m_statusFormUses > 0
    qint16 m_statusFormUses = 0;
    Waiter m_waiter;
};
