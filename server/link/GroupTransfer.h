#pragma once

#include "platform/db/DbConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>

class RecordSet;

// The panel's counts, read by the call steps and handed to the data groups:
// 16 unsigned 16-bit words.
struct PanelLimits {
    enum Word {
        AccessCodes = 0,
        Sensors = 1,
        BusModules = 2,
        Events = 3,
        Partitions = 4,
        Schedules = 5,
        OutputStatements = 6,
        HolidayLists = 7,
        HolidaysPerList = 8,
        BusTextIds = 9,
        BusPorts = 10,
        PlugInCards = 11,
        Buddies = 12,
        HistoryPointer = 13,
        AccessCodeLength = 14,
        Leds = 15,
    };
    std::array<quint16, 16> words {};

    quint16 word(Word w) const { return words[size_t(w)]; }
    void setWord(Word w, quint16 value) { words[size_t(w)] = value; }
};

// One database statement queued during a call: SQL text with "?" markers
// and the values bound to them in order. Outside data (panel replies,
// operators' notes) only ever travels in values.
struct QueuedStatement {
    QString sql;
    QVariantList values;
};
using QueuedSqlList = QList<QueuedStatement>;

// What a call hands its group transfer once it is created.
struct GroupTransferSetup {
    // The port's connection; the transfer works on a connection of its own to
    // the same database, since a connection belongs to one thread.
    DbConnection connection;
    quint32 accountId = 0;
    // The job's tblJob row (shared with the call); null when the call has none.
    std::shared_ptr<RecordSet> jobRow;
    // The port's limits and queued statements; both outlive the transfer.
    const PanelLimits *limits = nullptr;
    QueuedSqlList *queuedSql = nullptr;
    // Buffer size A of the panel: the bound of one request body and of the
    // reply bytes one body may ask for.
    int replyLimit = 0;
    int requestLimit = 0;
    // Byte 4 of the panel's identification: 0 none, 1 download asked, 2 upload asked.
    int siteLoadRequest = 0;
    // 0 abort load, 1 downloader override, 2 panel override.
    int loadConflictPreference = 0;
    int defaultLoadType = 0;
    // The port whose log rows the transfer writes.
    QString portName;
    // Runs on the transfer's thread inside the database update's transaction,
    // just before it commits; may throw DbError to roll it back.
    std::function<void()> beforeCommit;
};

// What a panel call asks of the data-group transfer. The port thread starts
// one command at a time while the transfer is idle and then waits for it
// (waitDone()); the transfer does the work on a thread of its own.
//
// A call: Attach(), CheckAccessCodeLength(), then per direction Start(),
// rounds of StartBuildNext() (and, for uploads, StartParseReplies() with one
// reply body per batch sent), and at the end StartDatabaseUpdate().
class GroupTransfer
{
public:
    enum Direction { Upload = 0, Download = 1, Commands = 2 };
    // Result of a finished command.
    enum Status { Success = 1, DatabaseFailed = 2, StepFailed = 3 };

    virtual ~GroupTransfer() = default;

    virtual void Attach(const GroupTransferSetup &setup) = 0;

    // Builds the call's group list for the direction. False while busy.
    virtual bool Start(int direction) = 0;
    // Hands the reply bodies of the batches just sent to the current group.
    // False while busy or without a current group.
    virtual bool StartParseReplies(QList<QByteArray> *replies) = 0;
    // Empties batches and fills it with the request bodies of the next group
    // that has any; left empty when the direction's work is done. False while
    // busy or without a list.
    virtual bool StartBuildNext(QList<QByteArray> *batches) = 0;
    // Writes the queued statements in one transaction (the job's own change
    // among them). False when it does not start.
    virtual bool StartDatabaseUpdate() = 0;
    // True when the job must not go on: the account's access-code length
    // disagrees with the panel's (or cannot be read).
    virtual bool CheckAccessCodeLength() = 0;

    // Set when a started command has finished; status() is then its result.
    virtual bool isDone() const = 0;
    // Waits up to the given time for the started command to finish, woken
    // the moment it does; true when it has.
    virtual bool waitDone(int milliseconds) = 0;
    virtual int status() const = 0;
    // 0 to 100 while the database is written.
    virtual int databaseProgress() const = 0;
    // The Status text of the current group for the direction.
    virtual QString GetCurrentTitle() const = 0;

    // Creates the transfer for a panel, or null when there is none for its
    // type (or no factory is installed).
    using Factory = std::function<std::unique_ptr<GroupTransfer>(int panelType, int panelRevision)>;
    static std::unique_ptr<GroupTransfer> create(int panelType, int panelRevision)
    {
        const Factory &f = factory();
        return f ? f(panelType, panelRevision) : nullptr;
    }
    // Installed once at start-up, before any port runs a call.
    static void setFactory(Factory f) { factory() = std::move(f); }

private:
    static Factory &factory()
    {
        static Factory installed;
        return installed;
    }
};
