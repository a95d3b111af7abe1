#pragma once

#include <QString>
#include <QStringList>

// KorvelServer's registration as the OPC server Orv.KorvelServer: the D-Bus
// activation file through which a client's connect starts the server, and the
// class registration in the server's settings ("Orv", "KorvelServer").
class ServerRegistration
{
public:
    enum class Command { None, RegServer, UnregServer };

    // The first token (the arguments split at "-", "/" and blanks) that is
    // "RegServer" or "UnregServer" in any case decides; others are skipped.
    static Command parseCommandLine(const QStringList &arguments);

    // Writes the activation file and the registration. On failure errorString
    // says what failed; the registration values are written all the same.
    static bool registerServer(const QString &executable, QString *errorString = nullptr);
    // Removes the activation file, the registration and the recent-file list;
    // what is already missing is skipped.
    static bool unregisterServer(QString *errorString = nullptr);

    // $XDG_DATA_HOME/dbus-1/services/Orv.KorvelServer.service
    static QString activationFilePath();

    static inline const QString ClassId = QStringLiteral("{7B9A1712-C070-11D2-9FE1-00C0DFE10C68}");
    static inline const QString ProgId = QStringLiteral("Orv.KorvelServer");
    static inline const QString VersionedProgId = QStringLiteral("Orv.KorvelServer.1");
    static inline const QString CategoryId = QStringLiteral("{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}");
    static inline const QString CategoryDescription = QStringLiteral("OPC Data Access Servers Version 2.0");
};
