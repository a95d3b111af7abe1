// Reads arbitrary bytes as panels.udl, and the connection string found in it
// as key and value pairs: a string that parses is written back and parses to
// the same connection.
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

bool sameConnection(const ConnectionInfo &a, const ConnectionInfo &b)
{
    return a.dialect == b.dialect && a.databasePath == b.databasePath && a.host == b.host && a.port == b.port
        && a.database == b.database && a.user == b.user;
}

void parse(const QString &connectionString)
{
    ConnectionInfo info;
    try {
        info = ConnectionInfo::parse(connectionString, QStringLiteral("/program folder"));
    } catch (const DbError &) {
        return;
    }
    try {
        check(sameConnection(
                  ConnectionInfo::parse(info.toConnectionString(), QStringLiteral("/program folder")), info),
            "a connection written back parses to the same connection");
    } catch (const DbError &) {
        check(false, "a connection written back parses");
    }
}

const QString &udlPath()
{
    static const QString path = [] {
        static QByteArray folder = QDir::tempPath().toLocal8Bit() + "/korvel-fuzz-udl-XXXXXX";
        if (!::mkdtemp(folder.data()))
            std::abort();
        std::atexit([] { QDir(QString::fromLocal8Bit(folder)).removeRecursively(); });
        return QString::fromLocal8Bit(folder) + QStringLiteral("/panels.udl");
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(udlPath());
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the data link is written");
        check(file.write(bytes) == bytes.size(), "the data link is written");
    }
    try {
        parse(readUdlConnectionString(udlPath()));
    } catch (const DbError &) {
    }
    // The same bytes as a connection string of their own.
    parse(QString::fromUtf8(bytes));
    return 0;
}
