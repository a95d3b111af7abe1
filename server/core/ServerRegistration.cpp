#include "ServerRegistration.h"

#include "platform/base/PrivateSettings.h"
#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace
{

QSettings settings()
{
    return QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"));
}

// One argument of the activation file's Exec line, quoted as the bus's own
// parser expects, so a folder with blanks or quotes stays one argument.
QString quoted(const QString &argument)
{
    QString escaped = argument;
    escaped.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

constexpr QFileDevice::Permissions ActivationFileMode
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions ActivationFolderMode
    = ActivationFileMode | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Creates the folders of path that are missing, each 0755 whatever the
// umask; folders that exist keep their mode.
void makeSharedFolders(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    qsizetype next = clean.indexOf(QLatin1Char('/'), 1);
    for (;;) {
        const QString folder = next < 0 ? clean : clean.left(next);
        if (!QFileInfo(folder).isDir() && QDir().mkdir(folder))
            QFile::setPermissions(folder, ActivationFolderMode);
        if (next < 0)
            break;
        next = clean.indexOf(QLatin1Char('/'), next + 1);
    }
}

} // namespace

ServerRegistration::Command ServerRegistration::parseCommandLine(const QStringList &arguments)
{
    static const QRegularExpression separators(QStringLiteral("[-/ ]"));
    const QStringList tokens = arguments.join(QLatin1Char(' ')).split(separators, Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        if (token.compare(QLatin1String("UnregServer"), Qt::CaseInsensitive) == 0)
            return Command::UnregServer;
        if (token.compare(QLatin1String("RegServer"), Qt::CaseInsensitive) == 0)
            return Command::RegServer;
    }
    return Command::None;
}

QString ServerRegistration::activationFilePath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("dbus-1/services/") + ProgId + QStringLiteral(".service"));
}

bool ServerRegistration::registerServer(const QString &executable, QString *errorString)
{
    bool ok = true;
    // The program folder goes with the server it starts: a server started by
    // a client finds its document and panels.udl where RegServer found them.
    QString exec = quoted(QFileInfo(executable).absoluteFilePath()) + QStringLiteral(" -Embedding");
    if (!qEnvironmentVariableIsEmpty("KORVEL_HOME"))
        exec = QStringLiteral("/usr/bin/env ") + quoted(QStringLiteral("KORVEL_HOME=") + programFolder())
            + QLatin1Char(' ') + exec;
    const QString path = activationFilePath();
    makeSharedFolders(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray content
        = QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(ProgId, exec).toUtf8();
    // The session bus runs the Exec line: whatever the umask, nobody but the
    // user may change it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ActivationFileMode)
        || file.write(content) != content.size() || !file.commit()) {
        ok = false;
        if (errorString)
            *errorString = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    }

    QSettings s = settings();
    PrivateSettings::prepare(s); // a failure shows in the status after sync
    const QString vendor = s.value(QStringLiteral("Vendor"), QStringLiteral("Orv")).toString();
    s.beginGroup(QStringLiteral("Registration"));
    s.setValue(QStringLiteral("ProgID"), VersionedProgId);
    s.setValue(QStringLiteral("VersionIndependentProgID"), ProgId);
    s.setValue(QStringLiteral("CLSID"), ClassId);
    s.setValue(QStringLiteral("Description"), QStringLiteral("KorvelServer"));
    s.setValue(QStringLiteral("LocalServer"), QFileInfo(executable).absoluteFilePath());
    s.setValue(QStringLiteral("ThreadingModel"), QStringLiteral("both"));
    s.setValue(QStringLiteral("OPC/Vendor"), vendor);
    s.setValue(QStringLiteral("ImplementedCategories"), CategoryId);
    s.setValue(QStringLiteral("CategoryDescription"), CategoryDescription.left(127));
    s.setValue(QStringLiteral("CategoryLocale"), 0x0409);
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError) {
        ok = false;
        if (errorString)
            *errorString = QStringLiteral("Cannot write the registration to %1").arg(s.fileName());
    }
    return ok;
}

bool ServerRegistration::unregisterServer(QString *errorString)
{
    bool ok = true;
    const QString path = activationFilePath();
    if (QFile::exists(path) && !QFile::remove(path)) {
        ok = false;
        if (errorString)
            *errorString = QStringLiteral("Cannot remove %1").arg(path);
    }
    QSettings s = settings();
    PrivateSettings::prepare(s);
    // The port device paths (Ports/com<n>) are the installation's and stay.
    s.remove(QStringLiteral("Registration"));
    s.remove(QStringLiteral("Recent File List"));
    s.sync();
    return ok;
}
