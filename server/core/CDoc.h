#pragma once

#include "DocumentScheduler.h"
#include "ODevice.h"
#include "OKorvelServerTag.h"
#include "OPortBase.h"
#include "OTagGroup.h"
#include "OpcWorkerPool.h"
#include "platform/db/DbConnection.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// The server's configuration document, saved as KorvelServer.kvs in the
// program folder: the item tree (the root group, the device Comm_Ports with
// Comm_Port_Settings and Server_ID, one group of seven items per port), the
// port list, the document's database connection and the job scheduler.
// One document exists for the life of the process (instance()).
class CDoc
{
public:
    CDoc();
    ~CDoc();
    CDoc(const CDoc &) = delete;
    CDoc &operator=(const CDoc &) = delete;

    static CDoc *instance();

    // The server's Server_ID: LockedBy of its account locks and ProcessId of
    // its log rows; 0 or below means none yet.
    static qint16 serverId();
    static void setServerId(qint16 id);

    // The connection string read from panels.udl, kept for the process; the
    // port and scheduler threads open their own connections with it.
    static QString connectionString();
    // The same, parsed (a relative SQLite path taken from the program
    // folder); throws DbError when it cannot be parsed.
    static ConnectionInfo connectionInfo();

    // programFile("KorvelServer.kvs")
    static QString documentPath();

    using SchedulerFactory = std::function<std::unique_ptr<DocumentScheduler>()>;
    static void setSchedulerFactory(SchedulerFactory factory);

    // Builds the default tree, saves it, opens the database and starts the
    // scheduler. False (after showing why) when clients are connected or the
    // database cannot be opened.
    bool onNewDocument();
    // Reads a document, opens the database and starts the scheduler. False
    // (after showing why) when the file cannot be read.
    bool onOpenDocument(const QString &path);
    // Saves the whole document to documentPath().
    bool saveConfiguration();

    // The CSV commands, reached through the document only (the main window
    // has no way to them). The import reads nothing; the export creates the
    // file empty, or shows "Unable to create file." and fails.
    bool importCsv(const QString &path);
    bool exportCsv(const QString &path);
    QString lastCsvPath() const;

    QByteArray serialize() const;
    // Replaces the tree and the ports with those of a file's bytes; throws
    // ArchiveError (leaving the document empty) when they cannot be read.
    // Returns how many bytes follow the document's end (read past, not used).
    qsizetype load(const QByteArray &data);

    GroupPtr root() const;
    // The device Comm_Ports.
    DevicePtr commPorts() const;
    // Resolves "Comm_Ports.Server_ID", "comm_ports.com1.STATUS": every part
    // without regard to case. device receives the tag's device.
    TagPtr findItem(const QString &itemId, ODevice **device = nullptr) const;

    // A copy of the port list, in the order the ports were added.
    QList<PortPtr> ports() const;
    PortPtr findPort(const QString &name) const;

    // The port command of a client's write to Comm_Port_Settings.
    bool onPortSettingsWrite(OKorvelServerTag *tag);
    // Builds the port's group of seven items under the device.
    bool createPortTags(const PortPtr &port, ODevice *device);
    // The tag-name check, with its message boxes.
    bool insertTag(const TagPtr &tag, OTagGroup *group);

    // Starts the scheduler when it is stopped, stops it when it runs.
    void onMonitor();
    bool isSchedulerRunning() const;

    bool openDatabase();
    bool isDatabaseOpen() const;
    // Set when the document's destruction begins: start-up work in other
    // threads (opening the ports) stops at its next step.
    bool isClosing() const { return m_closing.load(); }
    // The document connection (of the thread that opened the document).
    DbConnection connection() const;
    // Releases the server's own account locks (Server_ID above 0) and
    // closes the document connection.
    void closeDatabase();

    // The workers of the clients' asynchronous requests: every request has
    // finished before the document's tree goes.
    OpcWorkerPool &opcWorkers() { return *m_opcWorkers; }

private:
    // False, after a warning, while OPC clients are connected; otherwise the
    // scheduler stops and the document and its database close, ready for a
    // new or opened document.
    bool beginDocumentChange();
    void createDefaultDevice();
    void clear();
    void stopScheduler();
    void startScheduler();
    static void setTagText(OKorvelServerTag *tag, const QString &text);

    GroupPtr m_root;
    mutable QMutex m_portsLock;
    QList<PortPtr> m_ports;
    QMutex m_portCommandLock;
    QMutex m_saveLock;
    quint16 m_value = 1;
    DbConnection m_connection;
    bool m_databaseOpen = false;
    std::atomic<bool> m_closing { false };
    std::unique_ptr<DocumentScheduler> m_scheduler;
    mutable QMutex m_csvLock;
    QString m_lastCsvPath;
    std::unique_ptr<OpcWorkerPool> m_opcWorkers = std::make_unique<OpcWorkerPool>();
};
