/*
 * Lets an administrator back up, compact or unlock the database that the UDL file names. The
 * command buttons start disabled and the outcome of login() enables them. Login and the commands
 * open their own connection through connectDatabase, keep it in a local variable and so close it
 * when their try block ends. connectDatabase shows a failure to connect itself and then throws it,
 * which is why the handlers ask isShownConnectFailure before showing an error with a number of
 * their own.
 */
#include "frmMain.h"

#include "DatabaseMaintenance.h"
#include "KestrumErrors.h"
#include "common/General.h"
#include "common/KorvelError.h"
#include "common/LoginLoop.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/MessageBoxService.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcManager, "korvel.dbmanager.window")

namespace
{

// Button and label sizes at 15 twips a pixel: 1695 x 375 and 2415 wide.
constexpr QSize ButtonSize(113, 25);
constexpr int LabelWidth = 161;
// Room a title bar takes besides the caption: icon, buttons and margins.
constexpr int TitleBarButtonsWidth = 120;

const QString UdlFileName = QStringLiteral("panels.udl");

// Builds the text for errors 352, 354 and 357, whose names hold none. Code 5, text "disk full" and
// place "Occured while loggin in." give "Error: 5 disk full  Occured while loggin in." The text
// and the place are filled in by one arg call, so a "%3" inside the error text is not taken for
// the place.
QString failureText(const KorvelError &error, const QString &where)
{
    return QStringLiteral("Error: %1 %2  %3").arg(error.code()).arg(error.text(), where);
}

// connectDatabase shows 351 and 356 before it throws them. Handlers test for the two here, so the
// operator gets one box for one failure.
bool isShownConnectFailure(const KorvelError &error)
{
    return error.is(KestrumError::ConnectFailed) || error.is(KestrumError::InUseOrMissing);
}

// Whether a failure to open names an SQLite database file that is not there.
bool databaseFileMissing(const QString &udlPath)
{
    try {
        const ConnectionInfo info
            = ConnectionInfo::parse(readUdlConnectionString(udlPath), QFileInfo(udlPath).absolutePath());
        // A PostgreSQL database has no file to look for, so a server that cannot be reached is
        // reported as 351 with its own reason, not as a missing file.
        return info.dialect == Dialect::SQLite && !QFileInfo::exists(info.databasePath);
    } catch (const DbError &) {
        // A UDL file that cannot be read or parsed says nothing about the database file. The
        // answer false lets connectDatabase report its first error as 351.
        return false;
    }
}

} // namespace

// CustomizeWindowHint with title, system menu and close button leaves out the minimize and
// maximize buttons, which suits the fixed size. The size is set last, because sizeHint() needs the
// finished menu and layout and the caption width needs the window title.
frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Korvel Downloader Database Manager"));

    m_login = menuBar()->addAction(QStringLiteral("&Login"));
    m_login->setObjectName(QStringLiteral("mnuLogin"));
    connect(m_login, &QAction::triggered, this, &frmMain::login);

    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(8, 4, 8, 8);
    grid->setHorizontalSpacing(15);
    grid->setVerticalSpacing(15);
    // Adds one row, with the button in column 0 and its explanation in column 1, and returns the
    // button for its member. Both widgets have central as their parent, which deletes them, so the
    // members are plain pointers.
    const auto addCommand = [&](int row, const QString &name, const QString &caption,
                                const QString &labelName, const QString &text) {
        auto *button = new QPushButton(caption, central);
        button->setObjectName(name);
        button->setMinimumSize(ButtonSize);
        auto *label = new QLabel(text, central);
        label->setObjectName(labelName);
        label->setWordWrap(true);
        label->setMinimumWidth(LabelWidth);
        grid->addWidget(button, row, 0, Qt::AlignTop);
        grid->addWidget(label, row, 1, Qt::AlignVCenter);
        return button;
    };
    m_backup = addCommand(0, QStringLiteral("cmdDbBackup"), QStringLiteral("Backup Database"),
        QStringLiteral("Label1"), QStringLiteral("Create a backup copy of current database."));
    m_compact = addCommand(1, QStringLiteral("cmdDbCompactRepair"), QStringLiteral("Compact/Repair"),
        QStringLiteral("Label2"), QStringLiteral("Remove unused space from the database."));
    m_removeLocks = addCommand(2, QStringLiteral("cmdDbRemoveLocks"), QStringLiteral("Remove Locks"),
        QStringLiteral("Label3"), QStringLiteral("Unlock all customer accounts."));
    // Width beyond the minimum goes to the explanations; the button column keeps its size.
    grid->setColumnStretch(1, 1);
    setCentralWidget(central);

    connect(m_backup, &QPushButton::clicked, this, &frmMain::backupDatabase);
    connect(m_compact, &QPushButton::clicked, this, &frmMain::compactRepairDatabase);
    connect(m_removeLocks, &QPushButton::clicked, this, &frmMain::removeLocks);

    // Only "&Login" is usable until an administrator logs in.
    enableCommands(false);

    // A fixed border: the window keeps the size its contents need, and is
    // wide enough for its caption in a bold title bar with its buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + TitleBarButtonsWidth;
    // expandedTo takes the larger value of each dimension, and the height of 0 leaves the hint's
    // height as it is: a hint of 320 x 150 with a caption width of 400 gives 400 x 150.
    setFixedSize(sizeHint().expandedTo(QSize(captionWidth, 0)));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmMain::~frmMain() = default;

QString frmMain::backupTitle()
{
    return QStringLiteral("Database Backup");
}

QString frmMain::compactTitle()
{
    return QStringLiteral("Database Compaction/Repair");
}

QString frmMain::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Runs before the window is built and does not open the database: the UDL file alone tells which
// folder holds it. The documents folder is cleaned in every case, the database's folder only for
// SQLite.
void frmMain::removeLeftoverBackups()
{
    QStringList folders { documentsFolder() };
    try {
        const QString udlPath = programFile(UdlFileName);
        const ConnectionInfo info
            = ConnectionInfo::parse(readUdlConnectionString(udlPath), QFileInfo(udlPath).absolutePath());
        if (info.dialect == Dialect::SQLite)
            folders << QFileInfo(info.databasePath).absolutePath();
    } catch (const DbError &error) {
        // A DbError from the UDL file must not keep the program from starting. It is only logged,
        // and the documents folder is still cleaned below.
        qCInfo(lcManager) << "no database folder to clean:" << error.text();
    }
    for (const QString &folder : std::as_const(folders))
        DatabaseMaintenance::removeLeftoverCopies(folder);
}

// MustExist applies to both kinds of access; SoleUse adds ExclusiveUse. The caller receives the
// connection and holds the database for as long as it keeps that object, so its scope decides when
// other programs can get in again.
DbConnection frmMain::connectDatabase(Access access)
{
    const QString udlPath = programFile(UdlFileName);
    DbConnection::OpenOptions options = DbConnection::MustExist;
    if (access == Access::SoleUse)
        options |= DbConnection::ExclusiveUse;
    try {
        return DbConnection::openUdl(udlPath, options);
    } catch (const DbError &error) {
        qCInfo(lcManager) << "cannot open the database:" << error.text();
        // The two causes share error 356 but are found differently: the error class tells that the
        // database is locked, while a missing file is looked up only afterwards, through the UDL
        // file.
        if (error.errorClass() == DbErrorClass::Locked || databaseFileMissing(udlPath)) {
            const KorvelError failure(KestrumError::InUseOrMissing);
            General::showError(failure);
            throw failure;
        }
        // The reason on a line of its own (libpq's text for an unreachable
        // server or a refused login).
        const KorvelError failure
            = KestrumError::ConnectFailed.arg(udlPath + QLatin1Char('\n') + error.text());
        General::showError(failure);
        throw failure;
    }
}

void frmMain::enableCommands(bool enabled)
{
    m_backup->setEnabled(enabled);
    m_compact->setEnabled(enabled);
    m_removeLocks->setEnabled(enabled);
}

bool frmMain::commandsEnabled() const
{
    return m_backup->isEnabled() && m_compact->isEnabled() && m_removeLocks->isEnabled();
}

// Leaving the busy state switches all three commands and the login on, whatever they were before.
// Call it only from work that began with them enabled, or it would open the commands to someone
// who has not logged in.
void frmMain::setBusy(bool busy)
{
    enableCommands(!busy);
    m_login->setEnabled(!busy);
}

// The result of LoginLoop::run sets the buttons either way, so a login that returns false also
// takes the commands away from an earlier one. An exception does the same.
void frmMain::login()
{
    // setHourglass returns the pointer in use before, which the last line puts back. The handler
    // takes every std::exception and does not throw it on, so that line is reached after a failure
    // too.
    const Qt::CursorShape pointer = General::setHourglass(this);
    try {
        DbConnection connection = connectDatabase(Access::Shared);
        enableCommands(LoginLoop::run(this, connection, KorvelError(KestrumError::NoAuthority)));
    } catch (const std::exception &caught) {
        const KorvelError error = KorvelError::from(caught);
        if (!isShownConnectFailure(error))
            General::showError(
                KestrumError::LoginFailed, failureText(error, QStringLiteral("Occured while loggin in.")));
        enableCommands(false);
    }
    General::setMousePointer(this, pointer);
}

// For SQLite the dialog proposes the database's own path, which gives the operator its folder and
// name to start from; backupDatabase refuses that path if it comes back unchanged. For PostgreSQL
// a database "panels" is proposed as panels.dump in the documents folder.
QString frmMain::chooseBackupName(const DbConnection &connection)
{
    const ConnectionInfo info = connection.info();
    const bool sqlite = info.dialect == Dialect::SQLite;
    // An SQLite backup is a database file like the original; a PostgreSQL
    // one is pg_dump's archive.
    const QString suffix = sqlite ? QStringLiteral("db") : QStringLiteral("dump");
    const QString proposed = sqlite
        ? info.databasePath
        : QDir(documentsFolder()).filePath(info.database + QLatin1Char('.') + suffix);
    QString name
        = MessageBoxService::instance()->saveFileName(backupTitle(), proposed, QStringLiteral("*.") + suffix);
    if (name.isEmpty())
        return {};
    // For SQLite, "monday" has no suffix and becomes "monday.db", while "monday.bak" is kept as
    // typed.
    if (QFileInfo(name).suffix().isEmpty()) {
        // The dialog asked about the name as typed; the name with its
        // extension is asked about here.
        name += QLatin1Char('.') + suffix;
        if (QFileInfo::exists(name)) {
            const int answer = MessageBoxService::instance()->messageBox(
                QStringLiteral("%1 already exists.\nDo you want to replace it?")
                    .arg(QDir::toNativeSeparators(name)),
                int(MessageBoxService::YesNo) | MessageBoxService::Exclamation, backupTitle());
            // A refusal returns the same empty name as a cancelled dialog, so the backup ends
            // without an error and without asking for another name.
            if (answer != MessageBoxService::Yes)
                return {};
        }
    }
    return name;
}

// The database is opened for sole use before the file name is asked for. A database in use is
// therefore reported before the operator has chosen anything, and no other program can open it
// while the dialog is up.
void frmMain::backupDatabase()
{
    const int answer = MessageBoxService::instance()->messageBox(
        QStringLiteral("Backing up the database could take serveral minutes.  Do you wish to continue?"),
        MessageBoxService::YesNo, backupTitle());
    if (answer != MessageBoxService::Yes)
        return;

    setBusy(true);
    const Qt::CursorShape pointer = General::setHourglass(this);
    try {
        DbConnection connection = connectDatabase(Access::SoleUse);
        const QString target = chooseBackupName(connection);
        if (!target.isEmpty()) {
            // Only SQLite has a database file that the target could overwrite. A match shows error
            // 355 and ends the command before anything is written.
            if (connection.dialect() == Dialect::SQLite
                && DatabaseMaintenance::isDatabaseFile(connection.info().databasePath, target))
                General::showError(KestrumError::OriginalFile, General::OkExclamation, backupTitle());
            else
                DatabaseMaintenance::backup(connection, target);
        }
    } catch (const std::exception &caught) {
        const KorvelError error = KorvelError::from(caught);
        if (!isShownConnectFailure(error))
            General::showError(KestrumError::BackupFailed,
                failureText(error, QStringLiteral("Occured while backing up database location.")));
    }
    setBusy(false);
    General::setMousePointer(this, pointer);
}

// Both questions must be answered with Yes, the first advising a backup and the second warning of
// the time it takes. Until then nothing is disabled and no connection is opened.
void frmMain::compactRepairDatabase()
{
    MessageBoxService *boxes = MessageBoxService::instance();
    if (boxes->messageBox(
            QStringLiteral("It is highly recommended that you backup the database before compacting.  "
                           "Do you wish to continue?"),
            int(MessageBoxService::YesNo) | MessageBoxService::Question, compactTitle())
        != MessageBoxService::Yes)
        return;
    if (boxes->messageBox(QStringLiteral("Database compaction/repair could take serveral minutes.  "
                                         "Do you wish to continue?"),
            MessageBoxService::YesNo, compactTitle())
        != MessageBoxService::Yes)
        return;

    setBusy(true);
    const Qt::CursorShape pointer = General::setHourglass(this);
    try {
        DbConnection connection = connectDatabase(Access::SoleUse);
        // Findings of the integrity check arrive as an exception as well, so a damaged database is
        // reported through the handler below as error 357.
        DatabaseMaintenance::compact(connection);
    } catch (const std::exception &caught) {
        const KorvelError error = KorvelError::from(caught);
        if (!isShownConnectFailure(error))
            General::showError(KestrumError::MaintenanceFailed,
                failureText(error, QStringLiteral("Occured while backing up database location.")));
    }
    setBusy(false);
    General::setMousePointer(this, pointer);
}

// Runs at once, without a question first. Sole use matters here: while it is held no other program
// has the database open, so no lock that is deleted belongs to a program still working in it.
void frmMain::removeLocks()
{
    try {
        DbConnection connection = connectDatabase(Access::SoleUse);
        DatabaseMaintenance::removeLocks(connection);
    } catch (const std::exception &caught) {
        const KorvelError error = KorvelError::from(caught);
        if (!isShownConnectFailure(error))
            General::showError(KestrumError::MaintenanceFailed,
                failureText(error, QStringLiteral("Occured while selecting database location.")));
    }
}
