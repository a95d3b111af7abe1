#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One data group of an account: what KorvelDataSource opens as one record
// set, where its rows come from, how they are sorted, the key under which the
// record-set collection holds it, whether bindings can reach it by name, and
// where it stands in a copy of an account's programming.
struct DataSourceGroup {
    enum Id {
        AccessCode,
        Action,
        Buddy,
        LED,
        BusModules,
        BusModuleText,
        Customer,
        EventAlarmPriorityMask,
        EventReportingMask,
        FixedOutputs,
        HistoryBuffer,
        Holiday,
        MenuOutputControl,
        OutputCondition,
        OutputStatement,
        Partition,
        Phone,
        PhonePager,
        ProgrammableAuthorityLevel,
        ProgrammableGroup,
        Schedule,
        Sensor,
        Docketts,
        System,
    };
    static constexpr int Count = System + 1;

    enum class Source {
        CustomerRow, // the tblCustomer row of the account number
        Table, // every row of the account in one table
        Selection, // the account's rows of one table that match a fixed condition
    };

    Id id;
    QString name; // the accessor and data-member name
    Source source;
    QString table; // the database table the rows come from and are saved to
    QString key; // the key in the record-set collection
    QString sort; // applied after opening; empty for none
    bool isDataMember; // offered to bindings by name
    // A Selection's columns (empty: all) and its fixed condition, a constant
    // SQL fragment that never carries outside text.
    QStringList columns;
    QString condition;

    static const DataSourceGroup &group(Id id);
    // By data-member name, without regard to case; nullptr for anything else
    // (LED among them).
    static const DataSourceGroup *dataMember(const QString &name);
    // The data-member names in the order the data source announces them.
    static QStringList dataMemberNames();

    struct CopyStep {
        Id id;
        QString messageName; // the name the progress message uses
    };
    // The groups a copy of an account's programming carries, in copy order
    // (every group but Customer and HistoryBuffer).
    static const QList<CopyStep> &copyOrder();
};
