/*
 * Ties the item tree, the ports, the database connection and the scheduler into one document with
 * a common life cycle. A new or opened document first passes beginDocumentChange(), which tears
 * the old one down; then the tree is built or loaded, the database opened and the scheduler
 * started, in that order. Client writes to the port settings item change ports at run time and
 * save the file again. Separate mutexes guard the port list, port commands, saving and the CSV
 * path, and none of them is recursive, so a method must release m_portsLock before calling one
 * that takes it.
 */
#include "CDoc.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "RecentFileList.h"
#include "ServerLock.h"
#include "ServerLogging.h"
#include "ServerMessageBox.h"
#include "TagValueLock.h"
#include "platform/base/PrivateFile.h"
#include "platform/base/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>

namespace
{

std::atomic<CDoc *> theDocument { nullptr };
// Atomic, so other threads can read the id without a lock; the connection string below needs a
// mutex because a QString cannot be copied while another thread assigns it.
std::atomic<qint16> theServerId { 0 };
QMutex connectionStringLock;
QString theConnectionString;
QMutex schedulerFactoryLock;
CDoc::SchedulerFactory theSchedulerFactory;

const QString DeviceName = QStringLiteral("Comm_Ports");
const QString CaptionError = QStringLiteral("Error in KorvelServer.");

// Runs, without touching a row, one statement of each kind that the
// scheduler, the ports and the log writer run on the tables they share with
// the downloaders, so that a database the server cannot work with (no rights
// for its login, tables missing) stops the start with the database's reason
// instead of failing every second afterwards. Throws DbError.
void checkServerTables(DbConnection &connection)
{
    static const QStringList probes = {
        QStringLiteral(R"(SELECT "AccountId", "StartTime", "StopTime" FROM "tblJob" WHERE 1 = 0)"),
        QStringLiteral(R"(UPDATE "tblJob" SET "AccountId" = "AccountId" WHERE 1 = 0)"),
        QStringLiteral(R"(DELETE FROM "tblJob" WHERE 1 = 0)"),
        QStringLiteral(R"(SELECT "AccountId", "LockedBy" FROM "tblCustomerLock" WHERE 1 = 0)"),
        QStringLiteral(
            R"(INSERT INTO "tblCustomerLock" ("AccountId", "LockedBy") SELECT "AccountId", "LockedBy" FROM "tblCustomerLock" WHERE 1 = 0)"),
        QStringLiteral(R"(DELETE FROM "tblCustomerLock" WHERE 1 = 0)"),
        QStringLiteral(R"(SELECT "AccountId" FROM "tblCustomer" WHERE 1 = 0)"),
        QStringLiteral(
            R"(INSERT INTO "tblLog" ("Description") SELECT "Description" FROM "tblLog" WHERE 1 = 0)"),
    };
    DbTransaction transaction(connection);
    // The first failing statement throws and ends the loop, so the caller reports that one reason.
    for (const QString &sql : probes)
        connection.exec(sql);
}

} // namespace

CDoc::CDoc()
    : m_root(std::make_shared<OTagGroup>(QStringLiteral("Group")))
{
    // Published when the root group already exists, so instance() never hands out a document
    // without a root. The root stays empty until a document is created or loaded.
    theDocument.store(this);
}

CDoc::~CDoc()
{
    // The order matters. The flag tells start-up work to stop, and client requests finish while
    // the tree they use still stands. The scheduler stops before the ports go, but its object must
    // survive until closeDatabase(), which asks it to release the account locks.
    m_closing = true;
    m_opcWorkers->waitForDone();
    stopScheduler();
    clear();
    closeDatabase();
    CDoc *self = this;
    // Clears the global pointer only if it still names this document. The exchange overwrites its
    // first argument on failure, hence the local copy.
    theDocument.compare_exchange_strong(self, nullptr);
}

CDoc *CDoc::instance()
{
    return theDocument.load();
}

qint16 CDoc::serverId()
{
    return theServerId.load();
}

void CDoc::setServerId(qint16 id)
{
    theServerId.store(id);
}

QString CDoc::connectionString()
{
    QMutexLocker locker(&connectionStringLock);
    return theConnectionString;
}

ConnectionInfo CDoc::connectionInfo()
{
    return ConnectionInfo::parse(connectionString(), programFolder());
}

QString CDoc::documentPath()
{
    return programFile(QStringLiteral("KorvelServer.kvs"));
}

void CDoc::setSchedulerFactory(SchedulerFactory factory)
{
    QMutexLocker locker(&schedulerFactoryLock);
    theSchedulerFactory = std::move(factory);
}

GroupPtr CDoc::root() const
{
    return m_root;
}

DevicePtr CDoc::commPorts() const
{
    // Null when the tree has no such group or the group is not an ODevice, as before a document is
    // created or loaded.
    return std::dynamic_pointer_cast<ODevice>(m_root->findGroup(DeviceName, Qt::CaseInsensitive));
}

// --- life cycle ---------------------------------------------------------------

void CDoc::clear()
{
    QList<PortPtr> ports;
    {
        // The list is emptied under the lock but the ports are shut down outside it, so a slow
        // shutdown does not block ports() and findPort() in other threads, which now see an empty
        // list.
        QMutexLocker locker(&m_portsLock);
        ports.swap(m_ports);
    }
    for (const PortPtr &port : ports) {
        // The port lets go of its tag group before it is shut down and before the tree is replaced
        // below.
        port->setTagGroup(nullptr);
        port->shutdown();
    }
    m_root = std::make_shared<OTagGroup>(QStringLiteral("Group"));
    m_value = 1;
}

void CDoc::createDefaultDevice()
{
    auto device = std::make_shared<ODevice>(DeviceName);
    m_root->insertGroup(device);
    for (auto kind : { OKorvelServerTag::PortSettings, OKorvelServerTag::ServerId }) {
        TagPtr tag = OKorvelServerTag::create(kind,
            kind == OKorvelServerTag::PortSettings ? QStringLiteral("Comm_Port_Settings")
                                                   : QStringLiteral("Server_ID"));
        tag->setDevice(device.get());
        insertTag(tag, device.get());
    }
}

bool CDoc::beginDocumentChange()
{
    // Tested before anything is touched, so a refusal leaves the current document running.
    if (ServerLock::count() > 0) {
        ServerMessageBox::show(ServerMessageBox::Warning, QStringLiteral("KorvelServer"),
            QStringLiteral("Cannot change files while OPC Clients are connected to this server."));
        return false;
    }
    stopScheduler();
    clear();
    // Still runs under the old Server_ID, so the locks released are those of the document being
    // left. The callers set the new id afterwards.
    closeDatabase();
    return true;
}

bool CDoc::onNewDocument()
{
    if (!beginDocumentChange())
        return false;
    createDefaultDevice();
    setServerId(0);
    // The file is written before the database is tried. If openDatabase() then fails, the new
    // document stays in place and on disk, only without a running scheduler.
    saveConfiguration();
    if (!openDatabase())
        return false;
    startScheduler();
    return true;
}

bool CDoc::onOpenDocument(const QString &path)
{
    // From here on the previous document is gone: a file that cannot be opened or read leaves an
    // empty one, not the old one.
    if (!beginDocumentChange())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ServerMessageBox::show(ServerMessageBox::Critical, QStringLiteral("KorvelServer"),
            QStringLiteral("Unable to open %1: %2").arg(path, file.errorString()));
        return false;
    }
    try {
        // Bytes after the document's end are not ours to judge or drop: the
        // file stays as it is, and the log says so.
        const qsizetype trailing = load(file.readAll());
        if (trailing > 0)
            qCWarning(lcServer).noquote()
                << path << "holds" << trailing << "bytes after the end of the document; they were not read";
    } catch (const ArchiveError &error) {
        // The box writes the log line, once.
        ServerMessageBox::show(ServerMessageBox::Critical, QStringLiteral("KorvelServer"),
            QStringLiteral("Unable to read %1: unexpected file format. %2").arg(path, error.text()));
        return false;
    }
    // A file that was read counts as recent even when its database cannot be opened.
    RecentFileList::add(path);
    if (!openDatabase())
        return false;
    startScheduler();
    return true;
}

// --- file ---------------------------------------------------------------------

QByteArray CDoc::serialize() const
{
    ArchiveWriter archive;
    // load() reads these fields back in the same order, so the two must change together.
    archive.writeClassTag(QStringLiteral("CDoc"), 3);
    archive.writeWord(m_value);
    // The sign survives the cast: -1 is stored as 0xFFFF and read back as -1.
    archive.writeWord(quint16(serverId()));
    const QList<PortPtr> ports = this->ports();
    archive.writeCount(quint32(ports.size()));
    for (const PortPtr &port : ports) {
        archive.writeNewObject(QStringLiteral("OPort"), OPortBase::Schema);
        port->serialize(archive);
    }
    // The root is written as a bare class tag, not as a new object, so it takes no object index;
    // load() matches this with expectClassTag().
    archive.writeClassTag(QStringLiteral("OTagGroup"), OTagGroup::Schema);
    m_root->serialize(archive);
    return archive.data();
}

qsizetype CDoc::load(const QByteArray &data)
{
    clear();
    try {
        ArchiveReader archive(data);
        archive.expectClassTag(QStringLiteral("CDoc"));
        m_value = archive.readWord();
        const qint16 id = qint16(archive.readWord());
        // Ports and tree are built in locals and reach the members only once everything has been
        // read, so other threads never see a half-loaded port list.
        QList<PortPtr> ports;
        const quint32 portCount = archive.readCount();
        for (quint32 i = 0; i < portCount; ++i) {
            const ArchiveReader::ObjectRef ref = archive.readObjectRef();
            // Null and back references are refused too: each entry must bring its own port data.
            if (ref.kind != ArchiveReader::ObjectRef::New || ref.className != QLatin1String("OPort"))
                throw ArchiveError(QStringLiteral("The port list holds something that is not a port."));
            // Created without a name; load() on the port supplies it, so the duplicate check has
            // to follow.
            PortPtr port = ODevice::createPort(QString());
            port->load(archive);
            for (const PortPtr &other : std::as_const(ports)) {
                if (other->name() == port->name())
                    throw ArchiveError(QStringLiteral("The port %1 is listed twice.").arg(port->logName()));
            }
            ports.append(port);
        }
        archive.expectClassTag(QStringLiteral("OTagGroup"));
        auto root = std::make_shared<OTagGroup>();
        root->load(archive);
        auto device = std::dynamic_pointer_cast<ODevice>(root->findGroup(DeviceName, Qt::CaseInsensitive));
        if (!device)
            throw ArchiveError(QStringLiteral("The document has no device %1.").arg(DeviceName));
        // Ports and groups are stored apart and joined here by name. A port without a matching
        // group gets a null one.
        for (const PortPtr &port : std::as_const(ports))
            port->setTagGroup(device->findGroup(port->name(), Qt::CaseInsensitive));
        m_root = root;
        // Set after the last check that can throw, so a refused file does not change the
        // Server_ID.
        setServerId(id);
        QMutexLocker locker(&m_portsLock);
        m_ports = ports;
        return archive.remaining();
    } catch (...) {
        // Also puts back m_value, which was assigned before the rest was read.
        clear();
        throw;
    }
}

bool CDoc::saveConfiguration()
{
    // Port commands and document changes can both save; the lock keeps their writes from
    // overlapping.
    QMutexLocker locker(&m_saveLock);
    const QString path = documentPath();
    QSaveFile file(path);
    // Looked up before the commit, which creates the file and would make the answer always true.
    const bool existed = QFileInfo::exists(path);
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a
    // failure at any step of this chain leaves the previous configuration intact.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFile::restrictNew(file, existed)
        || file.write(serialize()) < 0 || !file.commit()) {
        qCWarning(lcServer).noquote() << "cannot save" << path << file.errorString();
        ServerMessageBox::show(ServerMessageBox::Critical, QStringLiteral("KorvelServer"),
            QStringLiteral("Unable to save %1: %2").arg(path, file.errorString()));
        return false;
    }
    RecentFileList::add(path);
    return true;
}

// The CSV commands carry no data either way: the import reads nothing and
// the export leaves the chosen file empty.
bool CDoc::importCsv(const QString &path)
{
    QMutexLocker locker(&m_csvLock);
    m_lastCsvPath = path;
    return true;
}

bool CDoc::exportCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcServer).noquote() << "cannot create" << path << file.errorString();
        ServerMessageBox::show(ServerMessageBox::Warning, QStringLiteral("KorvelServer"),
            QStringLiteral("Unable to create file."));
        return false;
    }
    // The lock covers only the remembered path, which changes only when the file could be created.
    QMutexLocker locker(&m_csvLock);
    m_lastCsvPath = path;
    return true;
}

QString CDoc::lastCsvPath() const
{
    QMutexLocker locker(&m_csvLock);
    return m_lastCsvPath;
}

// --- items --------------------------------------------------------------------

TagPtr CDoc::findItem(const QString &itemId, ODevice **device) const
{
    if (device)
        *device = nullptr;
    const qsizetype dot = itemId.indexOf(QLatin1Char('.'));
    // Refuses an id without a dot and one that starts with a dot, since neither names a device.
    if (dot <= 0)
        return {};
    auto dev = std::dynamic_pointer_cast<ODevice>(m_root->findGroup(itemId.left(dot), Qt::CaseInsensitive));
    if (!dev)
        return {};
    // Set as soon as the device is known, so the caller receives it even when the tag is not found
    // further down.
    if (device)
        *device = dev.get();
    GroupPtr group = dev;
    QString rest = itemId.mid(dot + 1);
    // Each pass consumes one group name, and the last part is the tag. For
    // "comm_ports.com1.STATUS" the device is "comm_ports", the first pass enters "com1" and leaves
    // "STATUS", and the second finds no dot and looks up the tag.
    for (;;) {
        const qsizetype next = rest.indexOf(QLatin1Char('.'));
        if (next < 0)
            return group->findTag(rest, Qt::CaseInsensitive);
        group = group->findGroup(rest.left(next), Qt::CaseInsensitive);
        if (!group)
            return {};
        rest = rest.mid(next + 1);
    }
}

bool CDoc::insertTag(const TagPtr &tag, OTagGroup *group)
{
    switch (group->insertTag(tag)) {
    case OTagGroup::InsertResult::Inserted:
        return true;
    case OTagGroup::InsertResult::NameHasDot:
        ServerMessageBox::show(ServerMessageBox::Warning, QStringLiteral("KorvelServer"),
            QStringLiteral("Tag Name does not Accept Dots!"));
        return false;
    case OTagGroup::InsertResult::NameExists:
        ServerMessageBox::show(
            ServerMessageBox::Warning, QStringLiteral("KorvelServer"), QStringLiteral("Tag Already Exist!"));
        return false;
    }
    return false;
}

bool CDoc::createPortTags(const PortPtr &port, ODevice *device)
{
    // The group is filled before it joins the tree, so no client finds it
    // with only some of its items.
    auto group = std::make_shared<OTagGroup>(port->name());
    // The parent is set by hand because the group is not yet in the tree.
    group->setParent(device);
    for (const OKorvelServerTag::Kind kind : OKorvelServerTag::portItemKinds()) {
        TagPtr tag = OKorvelServerTag::create(kind, OKorvelServerTag::portItemName(kind));
        tag->setDevice(device);
        insertTag(tag, group.get());
    }
    // When the device refuses the group, the port is left without one and no box is shown.
    if (device->insertGroup(group) != OTagGroup::InsertResult::Inserted)
        return false;
    port->setTagGroup(group);
    return true;
}

QList<PortPtr> CDoc::ports() const
{
    QMutexLocker locker(&m_portsLock);
    return m_ports;
}

PortPtr CDoc::findPort(const QString &name) const
{
    QMutexLocker locker(&m_portsLock);
    for (const PortPtr &port : m_ports) {
        // Compares with case, unlike the lookups in the tree.
        if (port->name() == name)
            return port;
    }
    return {};
}

void CDoc::setTagText(OKorvelServerTag *tag, const QString &text)
{
    TagValueLock lock;
    tag->setValue(text);
}

bool CDoc::onPortSettingsWrite(OKorvelServerTag *tag)
{
    // One port command at a time: two clients adding the same port must not
    // both create it.
    QMutexLocker commandLocker(&m_portCommandLock);
    QString value;
    {
        // Held only to copy the text. Opening a port below can take time, and other tag values
        // must stay accessible meanwhile.
        TagValueLock lock;
        value = tag->value().toString();
    }
    if (value.isEmpty())
        return false;
    const std::optional<QString> name = PortSettings::portName(value);
    if (!name)
        return false;
    ODevice *device = tag->device();
    if (!device)
        return false;

    PortPtr port = findPort(*name);
    const bool isNew = !port;
    // The new port is known only to this call until it is appended near the end, so a failed open
    // leaves no trace in the list or the tree.
    if (isNew)
        port = ODevice::createPort(*name);

    if (PortSettings::asksDelete(value)) {
        // Deleting a port that does not exist counts as done: the command text is cleared and
        // nothing is saved.
        if (isNew) {
            setTagText(tag, QString(QLatin1String("")));
            return true;
        }
        if (port->isBusy()) {
            setTagText(tag, QStringLiteral("Port is being used."));
            return false;
        }
        // Leaves the tree first, so clients can no longer find its items while the port is taken
        // apart.
        GroupPtr group = device->removeGroup(*name);
        if (!group)
            return true;
        port->setTagGroup(nullptr);
        {
            // The inner scope frees the lock before saveConfiguration(), whose serialize() calls
            // ports() and locks the same mutex; holding it here would deadlock. The port must be
            // out of the list by then, or it would be saved again.
            QMutexLocker locker(&m_portsLock);
            m_ports.removeAll(port);
        }
        port->shutdown();
        saveConfiguration();
        setTagText(tag, QStringLiteral("Deleted"));
        return true;
    }

    // A port busy with a call keeps its settings: the answer shows them.
    if (port->takeBusy()) {
        // The command is applied on top of a copy of the current settings, which then replaces
        // them as a whole.
        PortSettings settings = port->settings();
        settings.apply(value);
        port->setSettings(settings);
        port->setNeedsInit(true);
        const bool opened = port->open();
        // Cleared whatever the outcome, so a port whose reopen failed can
        // still take jobs and be reconfigured or deleted.
        port->setBusy(false);
        if (!opened) {
            qCWarning(lcServer).noquote() << "cannot open port" << port->logName();
            if (isNew)
                port->shutdown();
            return false;
        }
    }
    // The items exist before the port joins the list, so a port found through ports() has already
    // been through createPortTags().
    if (isNew)
        createPortTags(port, device);
    setTagText(tag, port->settings().format());
    if (isNew) {
        QMutexLocker locker(&m_portsLock);
        // Must come before the save, which writes the ports from this list, and the lock must
        // again be released by then.
        m_ports.append(port);
    }
    saveConfiguration();
    return true;
}

// --- scheduler and database ---------------------------------------------------

void CDoc::startScheduler()
{
    // The scheduler is made once and kept over stops and restarts. Without a factory there is
    // none, and starting does nothing.
    if (!m_scheduler) {
        QMutexLocker locker(&schedulerFactoryLock);
        if (theSchedulerFactory)
            m_scheduler = theSchedulerFactory();
    }
    if (m_scheduler && !m_scheduler->isRunning())
        m_scheduler->start(this);
}

void CDoc::stopScheduler()
{
    if (m_scheduler && m_scheduler->isRunning())
        m_scheduler->stop();
}

void CDoc::onMonitor()
{
    if (isSchedulerRunning())
        stopScheduler();
    else
        startScheduler();
}

bool CDoc::isSchedulerRunning() const
{
    return m_scheduler && m_scheduler->isRunning();
}

bool CDoc::openDatabase()
{
    const QString path = programFile(QStringLiteral("panels.udl"));
    // Opened only to tell an unreadable file from one without a usable connection string, since
    // each gets its own message.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ServerMessageBox::show(ServerMessageBox::Critical, QStringLiteral("Error in KorvelServer"),
            QStringLiteral("Error in opening %1.").arg(QStringLiteral("panels.udl")));
        return false;
    }
    file.close();
    QString connect;
    try {
        connect = readUdlConnectionString(path);
    } catch (const DbError &error) {
        qCWarning(lcServer).noquote() << "no connection string in" << path << error.text();
        ServerMessageBox::show(
            ServerMessageBox::Critical, CaptionError, QStringLiteral("Could not get Connect String."));
        return false;
    }
    {
        QMutexLocker locker(&connectionStringLock);
        // Stored before the document's own connection is tried, so it remains available to
        // connectionString() even if that attempt fails.
        theConnectionString = connect;
    }
    closeDatabase();
    try {
        // A missing SQLite file is refused rather than created empty: an
        // empty database would run the server without a single table.
        m_connection
            = DbConnection::open(ConnectionInfo::parse(connect, programFolder()), DbConnection::MustExist);
        checkServerTables(m_connection);
    } catch (const DbError &error) {
        // A connection that opened but cannot use its tables is closed, so
        // nothing runs on it. The box writes the log line, once. The reason
        // on a line of its own: on PostgreSQL, libpq's text names the server
        // and database that could not be reached.
        m_connection = DbConnection();
        ServerMessageBox::show(ServerMessageBox::Critical, CaptionError,
            QStringLiteral("Could not open Database.\n") + error.text());
        return false;
    }
    // Set only after the table check, so after a failed start closeDatabase() returns at once and
    // does not try to release locks.
    m_databaseOpen = true;
    return true;
}

bool CDoc::isDatabaseOpen() const
{
    return m_databaseOpen;
}

DbConnection CDoc::connection() const
{
    return m_connection;
}

void CDoc::closeDatabase()
{
    // Makes repeated calls harmless: several paths close the database without knowing whether it
    // is open.
    if (!m_databaseOpen)
        return;
    if (serverId() > 0 && m_scheduler)
        m_scheduler->releaseLocks(this);
    m_databaseOpen = false;
    m_connection.close();
    m_connection = DbConnection();
}
