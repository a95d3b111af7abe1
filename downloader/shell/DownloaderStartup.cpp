#include "DownloaderStartup.h"

#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/ProgramInfo.h"
#include "common/frmStartupSplash.h"
#include "platform/base/ProgramFolder.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcStartup, "korvel.shell.startup")

DownloaderStartup::Options DownloaderStartup::defaultOptions()
{
    return { SingleInstance::defaultLockPath(), programFile(QStringLiteral("panels.udl")) };
}

DownloaderStartup::DownloaderStartup(Options options)
    : m_options(std::move(options))
    , m_instance(m_options.instanceLockPath, m_options.udlPath)
{
}

DownloaderStartup::~DownloaderStartup()
{
    closeSplash();
}

bool DownloaderStartup::run()
{
    // Nothing else may happen before this check: no splash, no database.
    const SingleInstance::Result instance = m_instance.tryLock();
    if (instance == SingleInstance::Result::HeldElsewhere) {
        General::showError(DlError::AlreadyRunning);
        return false;
    }
    if (instance == SingleInstance::Result::Unavailable)
        qCWarning(lcStartup) << "cannot check for another instance; starting anyway";

    showSplash();
    try {
        connect();
        if (!checkVersion()) {
            m_connection.close();
            closeSplash();
            return false;
        }
    } catch (const std::exception &error) {
        qCWarning(lcStartup) << "cannot connect:" << error.what();
        m_connection.close();
        closeSplash();
        // The reason on a line of its own: which server, database or login
        // failed is what the operator must pass on to whoever runs it.
        General::showError(DlError::StartDatabaseConnect.arg(
            m_options.udlPath + QLatin1Char('\n') + KorvelError::from(error).text()));
        return false;
    }
    return true;
}

std::unique_ptr<frmStartupSplash> DownloaderStartup::takeSplash()
{
    return std::move(m_splash);
}

void DownloaderStartup::showSplash()
{
    m_splash = std::make_unique<frmStartupSplash>();
    m_splash->setMessage(QStringLiteral("Starting ") + ProgramInfo::current().title);
    m_splash->show();
    QCoreApplication::processEvents();
}

void DownloaderStartup::closeSplash()
{
    if (m_splash)
        m_splash->close();
    m_splash.reset();
}

void DownloaderStartup::connect()
{
    m_connection = DbConnection::openUdl(m_options.udlPath);
}

// Throws when the version cannot be read at all (no table, no column, no row).
bool DownloaderStartup::checkVersion()
{
    QSqlQuery query = m_connection.exec(QStringLiteral("SELECT \"Downloader Version\" FROM \"tblVersion\""));
    if (!query.next())
        throw DbError(DbErrorClass::Other, QStringLiteral("tblVersion holds no row."));
    const QVariant version = query.value(0);
    bool isNumber = false;
    const int value = version.toInt(&isNumber);
    // A version without a value is refused as well: such a database was not
    // made for this program.
    if (!version.isNull() && isNumber && value == RequiredVersion)
        return true;
    closeSplash();
    General::showError(DlError::DatabaseVersion,
        QStringLiteral("Data base version %1 is not compatible with version %2 of down loader.")
            .arg(version.isNull() ? QString() : version.toString())
            .arg(RequiredVersion),
        General::OkExclamation);
    return false;
}
