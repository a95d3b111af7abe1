/*
 * Exercises opening, parsing, using and losing database connections, against real files and a real
 * server where the behaviour depends on them. The first tests work on UDL files, connection
 * strings and SQLite files in a temporary home; the later ones create a TestDatabase in whichever
 * dialect is configured, and the two about lost sessions skip unless that is PostgreSQL. Qt Test
 * calls a slot ending in _data first and then runs the slot of the same name once for each row it
 * added. Failures are turned into values by small helpers, so that a test can compare an error
 * class or text like any other result. The collected log messages are the one state shared between
 * methods, and they are filled only while the outage test has its message handler installed.
 */
#include "platform/db/DbConnection.h"
#include "platform/db/RecordSet.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QSqlDriver>
#include <QTest>
#include <QThread>
#include <optional>
#include <sys/stat.h>

// Each slot builds its own TestHome, and its own TestDatabase where it needs one, so tables and
// files from one test or data row do not reach the next. The private helpers are static because
// they need nothing from the test object.
class tst_DbConnection : public QObject
{
    Q_OBJECT

private:
    // Builds the bytes of a UTF-16 little-endian file: the mark FF FE, then the low byte of each
    // code unit before its high byte. For example "Z" (U+005A) becomes 5A 00 and "ä" (U+00E4)
    // becomes E4 00.
    static QByteArray utf16(const QString &text)
    {
        QByteArray bytes("\xFF\xFE", 2);
        for (const QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    }

    // Runs the action and gives the class of the DbError it throws. Without an error the result is
    // -1, which equals none of the classes the tests expect, so an action that wrongly succeeds
    // fails the comparison. Exceptions of other types pass through.
    static DbErrorClass classOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const DbError &error) {
            return error.errorClass();
        }
        return DbErrorClass(-1);
    }

    // The error an action throws; a DbError of class -1 when it throws none.
    static DbError errorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const DbError &error) {
            return error;
        }
        return DbError(DbErrorClass(-1), QString());
    }

    // Ends a connection's session from the server's side, as a restart or an
    // administrator does, and waits until the server has let it go.
    static void endSession(DbConnection &admin, DbConnection &victim)
    {
        // The process id has to be asked for over the victim's own connection, and while its
        // session still lives, because it identifies the session to the server.
        const QVariant pid = victim.scalar(QStringLiteral("SELECT pg_backend_pid()"));
        // A true result means only that the signal was sent; the session ends some time later.
        QVERIFY(admin.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), { pid }).toBool());
        // Polls for up to 30 seconds until the process id is gone from the server's list. Without
        // this wait the victim's next statement could still reach the old session, and the test
        // would depend on timing.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return admin
                           .scalar(
                               QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), { pid })
                           .toInt()
                    == 0;
            },
            30000));
    }

    // What the database layer told the log (category korvel.db).
    static QMutex messageLock;
    // Static, like the lock and the previous handler, because Qt takes a plain function pointer as
    // message handler and passes it no object to keep state in. Read and change the list only with
    // messageLock held, since Qt may call the handler from whichever thread logs.
    static QStringList messages;
    static QtMessageHandler previousHandler;
    // Stands in for Qt's message handler: it keeps a copy of the database layer's messages and
    // hands each message on, of whatever category, so the test output stays complete.
    // previousHandler must hold the handler that was replaced, as the last line calls it without a
    // check.
    static void keepDbMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // The category pointer can be null, so it is tested before a QByteArray is made of it for
        // the comparison by content.
        if (context.category && QByteArray(context.category) == "korvel.db") {
            QMutexLocker locker(&messageLock);
            messages.append(text);
        }
        previousHandler(type, context, text);
    }
    // Counts messages, not occurrences: a message that holds the text twice still adds one.
    static int messagesContaining(const QString &part)
    {
        QMutexLocker locker(&messageLock);
        int n = 0;
        for (const QString &message : std::as_const(messages))
            n += message.contains(part) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    // New files are the user's alone; files an office has shared with a group
    // keep the mode it gave them, and SQLite gives its -wal and -shm the
    // database's mode.
    void fileModes_data()
    {
        QTest::addColumn<int>("existingMode"); // 0: the file is new
        QTest::addColumn<int>("expected");
        QTest::newRow("new") << 0 << 0600;
        QTest::newRow("shared with a group") << 0660 << 0660;
    }

    void fileModes()
    {
        QFETCH(int, existingMode);
        QFETCH(int, expected);
        TestHome home;
        // With the mask cleared, a file gets exactly the mode its creator asks for. Under a mask
        // of 077, a file created with 0666 would also end up as 0600 and the test would pass
        // without the code having restricted anything.
        const mode_t umaskBefore = ::umask(0);
        const auto modeOf = [](const QString &path) {
            struct stat info {
            };
            // The mask 07777 drops the file type bits and keeps the permissions. A file that is
            // missing gives -1, so a -wal or -shm that was never created fails the check too.
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        ConnectionInfo info;
        info.dialect = Dialect::SQLite;
        info.databasePath = home.filePath(QStringLiteral("panels.db"));
        const QString udl = home.filePath(QStringLiteral("panels.udl"));
        // Prepares both files empty, which SQLite accepts as a new database. The mode is set with
        // chmod afterwards, because creating the file through QFile under a cleared mask would not
        // give 0660.
        if (existingMode) {
            for (const QString &path : { info.databasePath, udl }) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.close();
                QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)) == 0);
            }
        }
        // This connection must stay open until the modes have been read: SQLite deletes the -wal
        // and -shm files when the last connection to the database closes.
        DbConnection connection = DbConnection::open(info);
        // A write makes SQLite create the -wal and -shm files that are checked below.
        connection.exec(QStringLiteral("CREATE TABLE \"tblNote\" (\"Id\" INTEGER)"));
        writeUdlFile(udl, QStringLiteral("Provider=SQLite;Data Source=panels.db"));
        ::umask(umaskBefore);
        // The failure message prints the mode in base 8, so it reads like the expected values, for
        // example 600.
        for (const QString &path : { info.databasePath, info.databasePath + QStringLiteral("-wal"),
                 info.databasePath + QStringLiteral("-shm"), udl })
            QVERIFY2(modeOf(path) == expected,
                qPrintable(QStringLiteral("%1: %2").arg(path).arg(modeOf(path), 0, 8)));
    }

    void readUdl_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected"); // empty: the file holds no connection string

        // The three-line layout with CRLF line ends: section line, comment, then the connection
        // string.
        const QString editor = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB "
                                              "initstring\r\nProvider=SQLite;Data Source=panels.db\r\n");
        QTest::newRow("utf-16 with mark, as the editor writes it")
            << utf16(editor) << QStringLiteral("Provider=SQLite;Data Source=panels.db");
        QTest::newRow("utf-8") << QByteArray("[oledb]\n; comment\nProvider=SQLite;Data Source=a.db\n")
                               << QStringLiteral("Provider=SQLite;Data Source=a.db");
        QTest::newRow("utf-8 with mark")
            << QByteArray("\xEF\xBB\xBF[oledb]\r\nProvider=SQLite;Data Source=b.db\r\n")
            << QStringLiteral("Provider=SQLite;Data Source=b.db");
        QTest::newRow("capitals and several comments")
            << utf16(QStringLiteral("[OLEDB]\r\n;one\r\n;two\r\nProvider=PostgreSQL;Database=k\r\n"))
            << QStringLiteral("Provider=PostgreSQL;Database=k");
        // A line that looks like a connection string does not count before the section line, so
        // right.db must win over wrong.db.
        QTest::newRow("lines before [oledb]") << QByteArray(
            "Provider=SQLite;Data Source=wrong.db\n[oledb]\nProvider=SQLite;Data Source=right.db\n")
                                              << QStringLiteral("Provider=SQLite;Data Source=right.db");
        QTest::newRow("last line without line end")
            << QByteArray("[oledb]\n;c\nProvider=SQLite;Data Source=c.db")
            << QStringLiteral("Provider=SQLite;Data Source=c.db");
        // The "ä" lies outside ASCII, so this row fails if the UTF-16 text is narrowed to ASCII on
        // the way.
        QTest::newRow("non-latin path")
            << utf16(QStringLiteral("[oledb]\r\nProvider=SQLite;Data Source=Zählung.db\r\n"))
            << QStringLiteral("Provider=SQLite;Data Source=Zählung.db");
        QTest::newRow("no [oledb] line") << QByteArray("Provider=SQLite;Data Source=a.db\n") << QString();
        QTest::newRow("only comments after [oledb]")
            << utf16(QStringLiteral("[oledb]\r\n; c\r\n")) << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
        // Comment lines are skipped after the section line but a blank line is not: the reader
        // must not go on to the Provider line below it.
        QTest::newRow("blank line after [oledb]") << QByteArray("[oledb]\n\nProvider=SQLite\n") << QString();
    }

    // Writes the row's bytes unchanged and reads them back through readUdlConnectionString. A row
    // with an empty expected text demands a DbError of class Other whose text names the file;
    // QFAIL is reached only when nothing was thrown.
    void readUdl()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("panels.udl"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (expected.isEmpty()) {
            try {
                readUdlConnectionString(path);
                QFAIL("a connection string was found");
            } catch (const DbError &error) {
                QCOMPARE(error.errorClass(), DbErrorClass::Other);
                QVERIFY(error.text().contains(path));
            }
        } else {
            QCOMPARE(readUdlConnectionString(path), expected);
        }
    }

    void readUdlOfAMissingFile()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("panels.udl"));
        // Reading the text and opening the connection must both report the missing file as a
        // DbError, so callers have a single exception type to handle.
        QVERIFY_THROWS_EXCEPTION(DbError, readUdlConnectionString(path));
        QVERIFY_THROWS_EXCEPTION(DbError, DbConnection::openUdl(path));
    }

    void writtenUdlReadsBack()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("panels.udl"));
        // The host holds a space in the middle of its value, which has to survive writing and
        // reading unchanged.
        const QString text = QStringLiteral(
            "Provider=PostgreSQL;Host=/run/pg sock;Port=5433;Database=korvel;User ID=dealer");
        writeUdlFile(path, text);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("\xFF\xFE[\0o\0l\0e\0d\0b\0]\0"));
        QCOMPARE(readUdlConnectionString(path), text);
    }

    // For an SQLite row pathOrDatabase is the resolved file path, for a PostgreSQL row the
    // database name. The test passes /base as the folder for relative paths. In rows marked false
    // the remaining columns are fillers, because the test returns before it fetches them; the
    // host, port and user of an SQLite row are not compared either.
    void parseConnectionString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("pathOrDatabase");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");

        QTest::newRow("sqlite relative")
            << "Provider=SQLite;Data Source=panels.db" << true << int(Dialect::SQLite) << "/base/panels.db"
            << QString() << 5432 << QString();
        // Keys and provider names are matched without regard to case, and blanks around a key or
        // an unquoted value are dropped. The absolute path ignores /base.
        QTest::newRow("sqlite absolute, keys in any case")
            << "provider=sqlite; DATA SOURCE = /srv/k/panels.db ;" << true << int(Dialect::SQLite)
            << "/srv/k/panels.db" << QString() << 5432 << QString();
        // The joined path is also tidied: /base/data/../db/p.db becomes /base/db/p.db.
        QTest::newRow("sqlite subfolder")
            << "Provider=SQLite;Data Source=data/../db/p.db" << true << int(Dialect::SQLite)
            << "/base/db/p.db" << QString() << 5432 << QString();
        // Inside quotes a semicolon belongs to the value and does not end the pair.
        QTest::newRow("quoted path with ;")
            << "Provider=SQLite;Data Source=\"a;b.db\"" << true << int(Dialect::SQLite) << "/base/a;b.db"
            << QString() << 5432 << QString();
        // The final slash shields the line break from trimming while the text is parsed, and
        // tidying the path then removes the slash. What is left ends in a line break, which would
        // be trimmed away on the next parse unless the value is written in quotes.
        QTest::newRow("path ending in a line break, written back quoted")
            << "Provider=SQLite;Data Source=adb\n/" << true << int(Dialect::SQLite) << "/base/adb\n"
            << QString() << 5432 << QString();
        // Like the row before, but the value also holds a quote, which must be doubled when the
        // value is written in quotes; otherwise it would end the value too early.
        QTest::newRow("quote inside a path that is written back quoted")
            << "Provider=SQLite;Data Source=ad\"\n/" << true << int(Dialect::SQLite) << "/base/ad\"\n"
            << QString() << 5432 << QString();
        // A doubled quote inside quotes stands for one quote, so the value reads: my "best" ;db.
        QTest::newRow("doubled quote inside quotes")
            << "Provider=SQLite;Data Source=\"my \"\"best\"\" ;db\"" << true << int(Dialect::SQLite)
            << "/base/my \"best\" ;db" << QString() << 5432 << QString();
        // The double quotes preserve the trailing blank, and the apostrophe is an ordinary first
        // character of the name. Both must still be there after the value is written out and
        // parsed again.
        QTest::newRow("postgres database beginning with a quote")
            << "Provider=PostgreSQL;Database=\"'k \"" << true << int(Dialect::PostgreSQL) << "'k "
            << QString() << 5432 << QString();
        QTest::newRow("postgres")
            << "Provider=PostgreSQL;Host=/tmp/sock;Port=5433;Database=korvel;User ID=dealer" << true
            << int(Dialect::PostgreSQL) << "korvel"
            << "/tmp/sock" << 5433 << "dealer";
        // Without a Port key the port is 5432.
        QTest::newRow("postgres default port")
            << "Provider=PostgreSQL;Host=db.local;Database=k" << true << int(Dialect::PostgreSQL) << "k"
            << "db.local" << 5432 << QString();
        // A password in the text makes the whole string invalid; it is not silently left out.
        QTest::newRow("password refused") << "Provider=PostgreSQL;Database=k;Password=secret" << false << 0
                                          << QString() << QString() << 0 << QString();
        QTest::newRow("unknown provider") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=p.mdb" << false
                                          << 0 << QString() << QString() << 0 << QString();
        QTest::newRow("no provider") << "Data Source=p.db" << false << 0 << QString() << QString() << 0
                                     << QString();
        QTest::newRow("no data source")
            << "Provider=SQLite" << false << 0 << QString() << QString() << 0 << QString();
        QTest::newRow("no database") << "Provider=PostgreSQL;Host=x" << false << 0 << QString() << QString()
                                     << 0 << QString();
        // Port numbers end at 65535, so 99999 is an error and not cut down to fit.
        QTest::newRow("bad port") << "Provider=PostgreSQL;Database=k;Port=99999" << false << 0 << QString()
                                  << QString() << 0 << QString();
        QTest::newRow("not key=value")
            << "Provider=SQLite;panels.db" << false << 0 << QString() << QString() << 0 << QString();
        QTest::newRow("unclosed quote")
            << "Provider=SQLite;Data Source=\"p.db" << false << 0 << QString() << QString() << 0 << QString();
    }

    // Parses the row's text against /base and compares the fields that matter for its dialect,
    // then writes the result out and parses that text twice more to check the round trip.
    void parseConnectionString()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(DbError, ConnectionInfo::parse(text, QStringLiteral("/base")));
            return;
        }
        QFETCH(int, dialect);
        QFETCH(QString, pathOrDatabase);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, user);
        const ConnectionInfo info = ConnectionInfo::parse(text, QStringLiteral("/base"));
        QCOMPARE(int(info.dialect), dialect);
        if (info.dialect == Dialect::SQLite) {
            QCOMPARE(info.databasePath, pathOrDatabase);
        } else {
            QCOMPARE(info.database, pathOrDatabase);
            QCOMPARE(info.host, host);
            QCOMPARE(info.port, port);
            QCOMPARE(info.user, user);
        }
        // The text form parses back to the same place.
        const ConnectionInfo again
            = ConnectionInfo::parse(info.toConnectionString(), QStringLiteral("/elsewhere"));
        // The second parse was given another folder, which must not change the text form: a place
        // that has been resolved once stays where it is.
        QCOMPARE(again.toConnectionString(), info.toConnectionString());
        // Comparing texts alone would miss a loss that both share. If a path's final line break
        // were dropped while writing, the two texts would still agree, but the parsed path would
        // differ from the first one.
        const ConnectionInfo here = ConnectionInfo::parse(info.toConnectionString(), QStringLiteral("/base"));
        QCOMPARE(here.databasePath, info.databasePath);
        QCOMPARE(here.database, info.database);
    }

    void openUdlTakesARelativePathFromItsFolder()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("panels.udl"));
        writeUdlFile(path, QStringLiteral("Provider=SQLite;Data Source=panels.db"));
        // A database file that is not there is an error, not a new empty database.
        QVERIFY_THROWS_EXCEPTION(DbError, DbConnection::openUdl(path));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("panels.db"))));
        // Opening without MustExist creates the file. It is closed at once, so that the openUdl
        // below finds an existing database.
        DbConnection::open(
            ConnectionInfo::parse(QStringLiteral("Provider=SQLite;Data Source=panels.db"), home.path()))
            .close();
        DbConnection connection = DbConnection::openUdl(path);
        QVERIFY(connection.isOpen());
        // The relative path is resolved against the folder of the UDL file and not against the
        // process's working directory.
        QCOMPARE(connection.info().databasePath, home.filePath(QStringLiteral("panels.db")));
    }

    // Foreign key checks and the busy timeout belong to an SQLite connection and not to the file,
    // so each open has to set them again; the WAL journal mode is stored in the file.
    void sqliteSettings()
    {
        TestHome home;
        const ConnectionInfo info
            = ConnectionInfo::parse(QStringLiteral("Provider=SQLite;Data Source=s.db"), home.path());
        DbConnection connection = DbConnection::open(info);
        QCOMPARE(connection.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        QCOMPARE(connection.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(connection.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(),
            DbConnection::LockWaitMilliseconds);
    }

    void fileThatIsNotADatabase()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("panels.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        ConnectionInfo info;
        info.databasePath = path;
        try {
            // SQLite itself opens such a file without complaint and reports it only once the
            // content is read. The error must therefore come out of open and not wait for the
            // caller's first statement.
            DbConnection::open(info, DbConnection::MustExist);
            QFAIL("a file that is not a database opened");
        } catch (const DbError &error) {
            QCOMPARE(error.errorClass(), DbErrorClass::Other);
        }
        QCOMPARE(QFile(path).size(), 4096); // left as it was
    }

    // The rest runs against the test dialect.
    void errorClasses()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase database(home);
        DbConnection &db = database.connection();
        db.exec(QStringLiteral(
            "CREATE TABLE \"tblLock\" (\"AccountId\" INTEGER PRIMARY KEY, \"LockedBy\" SMALLINT)"));
        db.exec(QStringLiteral("INSERT INTO \"tblLock\" VALUES (?, ?)"), { 1, 5 });

        // Account 1 is already there, so the primary key refuses the second row.
        QCOMPARE(classOf([&] {
            db.exec(QStringLiteral("INSERT INTO \"tblLock\" VALUES (?, ?)"), { 1, 6 });
        }),
            DbErrorClass::Duplicate);
        QCOMPARE(classOf([&] { db.exec(QStringLiteral("SELECT * FROM \"tblMissing\"")); }),
            DbErrorClass::MissingTable);
        // The same class must come from a statement with bound values, which may fail at another
        // step than one without.
        QCOMPARE(
            classOf([&] { db.exec(QStringLiteral("DELETE FROM \"tblMissing\" WHERE \"x\" = ?"), { 1 }); }),
            DbErrorClass::MissingTable);
        QCOMPARE(classOf([&] { db.exec(QStringLiteral("SELEC nonsense")); }), DbErrorClass::Other);

        // A write lock held by another connection outlasts the wait.
        DbConnection other = database.openConnection();
        // The uncommitted update keeps its lock until the rollback below: on the row in
        // PostgreSQL, on writing to the whole database in SQLite.
        other.beginTransaction();
        other.exec(QStringLiteral("UPDATE \"tblLock\" SET \"LockedBy\" = 7 WHERE \"AccountId\" = 1"));
        QCOMPARE(classOf([&] {
            db.exec(QStringLiteral("UPDATE \"tblLock\" SET \"LockedBy\" = 8 WHERE \"AccountId\" = 1"));
        }),
            DbErrorClass::Locked);
        other.rollback();
        // The very statement that was refused works once the lock is gone, so a Locked error
        // leaves the connection usable.
        db.exec(QStringLiteral("UPDATE \"tblLock\" SET \"LockedBy\" = 8 WHERE \"AccountId\" = 1"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT \"LockedBy\" FROM \"tblLock\"")).toInt(), 8);
    }

    void transactionRollsBackUnlessCommitted()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase database(home);
        DbConnection &db = database.connection();
        db.exec(QStringLiteral("CREATE TABLE \"t\" (\"n\" INTEGER)"));
        {
            // Leaving the block without a commit must undo the insert and end the transaction on
            // the connection.
            DbTransaction transaction(db);
            QVERIFY(db.inTransaction());
            db.exec(QStringLiteral("INSERT INTO \"t\" VALUES (1)"));
        }
        QVERIFY(!db.inTransaction());
        {
            DbTransaction transaction(db);
            db.exec(QStringLiteral("INSERT INTO \"t\" VALUES (2)"));
            transaction.commit();
        }
        // The sum is 2 because only the second block committed; had the first insert stayed, it
        // would be 3.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(\"n\") FROM \"t\"")).toInt(), 2);
        // A query that finds no row gives an invalid QVariant, which callers can tell apart from a
        // stored value.
        QVERIFY(!db.scalar(QStringLiteral("SELECT \"n\" FROM \"t\" WHERE \"n\" = 5")).isValid());
        // A commit with no transaction open is an error and not a silent success.
        QVERIFY_THROWS_EXCEPTION(DbError, db.commit());
    }

    // A session that the server ended (a restart, an administrator) is
    // replaced by a new one with the same settings and sole-use lock. When
    // the server ended it while the connection was idle, the next use runs
    // on the new session; when it ended under a statement or inside a
    // transaction, that statement fails with the server's reason (the whole
    // transaction with it) and the next use works. Nothing is run again.
    void lostSessionIsReopenedOnNextUse_data()
    {
        // The use column names the action to run on the lost session, and fails tells whether its
        // first run must throw. The two rows in a transaction fail because the work already done
        // in it is gone with the session.
        QTest::addColumn<QString>("use");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("fails");
        QTest::newRow("statement") << "insert" << false << false;
        QTest::newRow("begin") << "begin" << false << false;
        QTest::newRow("record set requery") << "requery" << false << false;
        QTest::newRow("record set update batch") << "updateBatch" << false << false;
        // Here the session dies while its own statement is running, so the connection cannot know
        // whether the statement took effect and must report the loss.
        QTest::newRow("statement that ends its own session") << "endOwn" << false << true;
        QTest::newRow("statement in a transaction") << "insert" << true << true;
        QTest::newRow("record set update batch in a transaction") << "updateBatch" << true << true;
    }

    // Opens a second connection beside the admin one, ends its session, and runs the row's action.
    // Where the first run must fail, the error is checked and the action is run again. The checks
    // at the end then hold for all rows: new session, same settings, and data changed exactly
    // once.
    void lostSessionIsReopenedOnNextUse()
    {
        QFETCH(QString, use);
        QFETCH(bool, inTransaction);
        QFETCH(bool, fails);
        KORVEL_REQUIRE_TEST_DATABASE();
        if (TestDatabase::testDialect() != Dialect::PostgreSQL)
            QSKIP("An SQLite file has no session a server could end");
        TestHome home;
        TestDatabase database(home);
        DbConnection &admin = database.connection();
        admin.exec(QStringLiteral("CREATE TABLE \"t\" (\"n\" INTEGER PRIMARY KEY, \"v\" INTEGER)"));
        admin.exec(QStringLiteral("INSERT INTO \"t\" VALUES (1, 10)"));
        DbConnection db = database.openConnection();
        // The record set is opened and edited before the session ends. Its pending change of v
        // from 10 to 11 must outlive the session and reach the table through a later updateBatch.
        RecordSet rows;
        rows.open(
            db, QStringLiteral("SELECT * FROM \"t\""), {}, QStringLiteral("t"), { QStringLiteral("n") });
        rows.moveFirst();
        rows.setValue(QStringLiteral("v"), 11);
        const QVariant firstPid = db.scalar(QStringLiteral("SELECT pg_backend_pid()"));

        // An optional lets the test end the DbTransaction at a chosen point, before the action is
        // run for the second time.
        std::optional<DbTransaction> transaction;
        if (inTransaction) {
            transaction.emplace(db);
            db.exec(QStringLiteral("INSERT INTO \"t\" VALUES (2, 20)"));
        }
        // The endOwn action ends the session itself, so the session must still be alive when it
        // starts.
        if (use != QLatin1String("endOwn"))
            endSession(admin, db);

        // Kept as a function because the rows that fail run the same action a second time.
        const std::function<void()> action = [&] {
            if (use == QLatin1String("begin"))
                db.beginTransaction();
            else if (use == QLatin1String("requery"))
                rows.requery();
            else if (use == QLatin1String("updateBatch"))
                rows.updateBatch();
            else if (use == QLatin1String("endOwn"))
                db.exec(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"));
            else
                db.exec(QStringLiteral("INSERT INTO \"t\" VALUES (3, 30)"));
        };
        if (fails) {
            const DbError lost = errorOf(action);
            QCOMPARE(lost.errorClass(), DbErrorClass::Disconnected);
            // These words come from PostgreSQL's own message about the ended session, so the
            // server's reason must not be replaced by a general one.
            QVERIFY2(lost.text().contains(QLatin1String("terminating connection")), qPrintable(lost.text()));
            QVERIFY(db.isOpen());
            if (transaction) {
                // The rest of a lost transaction must not run on a new
                // session as statements of their own.
                QCOMPARE(classOf([&] { db.exec(QStringLiteral("INSERT INTO \"t\" VALUES (4, 40)")); }),
                    DbErrorClass::Disconnected);
                QCOMPARE(classOf([&] { db.commit(); }), DbErrorClass::Disconnected);
                // Ends the lost transaction from the caller's side. Until then the connection
                // refuses statements; after it, the next use may open a new session.
                transaction.reset();
            }
            QVERIFY(!db.inTransaction());
            if (use != QLatin1String("endOwn"))
                action(); // the next use works; a record set's edits are still pending
        } else {
            action();
        }
        // The begin row arrives here with the transaction its action started.
        if (db.inTransaction())
            db.commit();

        const QVariant pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(pid != firstPid);
        // A new PostgreSQL session starts with the server's defaults, so the lock timeout has to
        // be set again after reopening.
        QCOMPARE(db.scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("2s"));
        // Advisory locks vanish with their session. The new process id must hold exactly one: none
        // would mean that the sole use was not claimed again.
        QCOMPARE(admin
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' "
                                            "AND pid = ? AND granted"),
                         { pid })
                     .toInt(),
            1);
        // Row 2 was rolled back with the lost transaction and row 4 was refused after it, so
        // neither may exist.
        QVERIFY(!admin.scalar(QStringLiteral("SELECT 1 FROM \"t\" WHERE \"n\" IN (2, 4)")).isValid());
        // Exactly one row 3, also where the insert ran twice: the failed first run must have left
        // nothing behind, and the second run added it.
        QCOMPARE(admin.scalar(QStringLiteral("SELECT COUNT(*) FROM \"t\" WHERE \"n\" = 3")).toInt(),
            use == QLatin1String("insert") ? 1 : 0);
        QCOMPARE(admin.scalar(QStringLiteral("SELECT \"v\" FROM \"t\" WHERE \"n\" = 1")).toInt(),
            use == QLatin1String("updateBatch") ? 11 : 10);
    }

    // While the server is away every use fails with its reason and tries
    // again; the process says once that the server is lost and once that
    // it is back, however many connections and attempts lie between.
    void serverAwayIsToldOnceAndItsReturnOnce()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        if (TestDatabase::testDialect() != Dialect::PostgreSQL)
            QSKIP("An SQLite file has no server to lose");
        TestHome home;
        TestDatabase database(home);
        // Connections to a database are refused only from outside it.
        ConnectionInfo maintenance = database.info();
        // The admin connection needs a database of its own, so that it keeps working while the
        // test's database refuses new sessions.
        maintenance.database = QStringLiteral("postgres");
        DbConnection admin = DbConnection::open(maintenance);
        DbConnection first = database.openConnection();
        DbConnection second = database.openConnection();
        {
            // Messages left from earlier would spoil the exact counts below.
            QMutexLocker locker(&messageLock);
            messages.clear();
        }
        previousHandler = qInstallMessageHandler(keepDbMessages);
        // A failed check returns from the slot early; the guard puts the old handler back on that
        // path too.
        const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(previousHandler); });
        // A name cannot be bound as a value, so it is quoted and joined into the statement.
        const QString name = DbConnection::quoteIdentifier(database.info().database);

        // This refuses new sessions but leaves the running ones alone, which is why both are ended
        // separately afterwards.
        admin.exec(
            QStringLiteral("ALTER DATABASE ") + name + QStringLiteral(" WITH ALLOW_CONNECTIONS false"));
        endSession(admin, first);
        endSession(admin, second);
        // Alternates between the two connections, so that repeated attempts on one and first
        // attempts on the other both fall into the same outage.
        for (DbConnection *db : { &first, &second, &first, &second, &first }) {
            const DbError error = errorOf([&] { db->exec(QStringLiteral("SELECT 1")); });
            QCOMPARE(error.errorClass(), DbErrorClass::Disconnected);
            QVERIFY(!error.text().isEmpty());
        }
        // A new session is refused: the reason names the server and database.
        const DbError refused = errorOf([&] { first.exec(QStringLiteral("SELECT 1")); });
        QVERIFY2(refused.text().contains(database.info().host)
                && refused.text().contains(database.info().database)
                && refused.text().contains(QLatin1String("not currently accepting connections")),
            qPrintable(refused.text()));
        // Six failed uses on two connections lie behind this point, yet the loss is told once and
        // no return has been told.
        QCOMPARE(messagesContaining(QStringLiteral("Lost the connection to")), 1);
        QCOMPARE(messagesContaining(QStringLiteral(" is back.")), 0);

        admin.exec(QStringLiteral("ALTER DATABASE ") + name + QStringLiteral(" WITH ALLOW_CONNECTIONS true"));
        // The first successful use tells the return; the second connection comes back silently, so
        // the count stays at 1.
        QCOMPARE(first.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        QCOMPARE(second.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        QCOMPARE(messagesContaining(QStringLiteral("Lost the connection to")), 1);
        QCOMPARE(messagesContaining(QStringLiteral(" is back.")), 1);

        // A connection opened before the server came back finds its old
        // session dead afterwards: the outage already told, not a new one.
        DbConnection third = database.openConnection();
        endSession(admin, first);
        endSession(admin, third);
        // This loss and return happen within one use: the dead session is noticed and replaced at
        // once, which takes both counts from 1 to 2. The third connection's session ended in the
        // same outage, so its use below must add to neither.
        QCOMPARE(first.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        QCOMPARE(messagesContaining(QStringLiteral("Lost the connection to")), 2);
        QCOMPARE(messagesContaining(QStringLiteral(" is back.")), 2);
        QCOMPARE(third.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        QCOMPARE(messagesContaining(QStringLiteral("Lost the connection to")), 2);
        QCOMPARE(messagesContaining(QStringLiteral(" is back.")), 2);
    }

    // A read may run while another statement runs on the same connection
    // (the server reads rows and writes as it goes).
    void readsSurviveOtherStatements()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase database(home);
        DbConnection &db = database.connection();
        db.exec(QStringLiteral("CREATE TABLE \"t\" (\"n\" INTEGER)"));
        for (int n = 1; n <= 5; ++n)
            db.exec(QStringLiteral("INSERT INTO \"t\" VALUES (?)"), { n });
        // The query is still unread here; its rows are fetched one by one while the updates run.
        QSqlQuery rows = db.exec(QStringLiteral("SELECT \"n\" FROM \"t\" ORDER BY \"n\""));
        int sum = 0;
        while (rows.next()) {
            sum += rows.value(0).toInt();
            // Each row just read is moved up by 10. The reader must still meet the old values 1 to
            // 5, which add up to 15; the table ends with 11 to 15, which add up to 65.
            db.exec(QStringLiteral("UPDATE \"t\" SET \"n\" = \"n\" + 10 WHERE \"n\" = ?"), { rows.value(0) });
        }
        QCOMPARE(sum, 15);
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(\"n\") FROM \"t\"")).toInt(), 65);
    }

    void valuesAreBoundNeverSpliced_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << QStringLiteral("it's");
        QTest::newRow("percent and star") << QStringLiteral("100% *");
        // Spliced into the statement, this text would close the literal and drop the table; bound,
        // it is only a value.
        QTest::newRow("statement") << QStringLiteral("'); DROP TABLE \"t\"; --");
        // The value holds the placeholder character itself, which must not be counted as another
        // parameter.
        QTest::newRow("question mark") << QStringLiteral("why?");
    }

    void valuesAreBoundNeverSpliced()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        QFETCH(QString, text);
        TestHome home;
        TestDatabase database(home);
        DbConnection &db = database.connection();
        // One column is named like a keyword and the other begins with a digit, so both work only
        // as quoted names.
        db.exec(QStringLiteral("CREATE TABLE \"t\" (\"Select\" VARCHAR(40), \"2nd\" INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO \"t\" (\"Select\", \"2nd\") VALUES (?, ?)"), { text, 2 });
        db.exec(QStringLiteral("INSERT INTO \"t\" (\"Select\", \"2nd\") VALUES (?, ?)"),
            { QStringLiteral("100 x"), 3 });
        // The lookup must give the 2 stored with the text and not the 3 of the other row, so % and
        // * in a value do not act as wildcards.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT \"2nd\" FROM \"t\" WHERE \"Select\" = ?"), { text }).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"t\"")).toInt(), 2);
    }

    // The columns store a date and time without a zone, so what goes in must be the local wall
    // clock, whatever zone the bound value is given in.
    void dateTimesKeepTheirWallClock()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase database(home);
        DbConnection &db = database.connection();
        const QString type = database.dialect() == Dialect::SQLite ? QStringLiteral("DATETIME")
                                                                   : QStringLiteral("TIMESTAMP");
        db.exec(QStringLiteral("CREATE TABLE \"t\" (\"StartTime\" %1)").arg(type));
        // A QDateTime made from a date and a time alone is in local time.
        const QDateTime start(QDate(2026, 7, 4), QTime(14, 5, 9));
        db.exec(QStringLiteral("INSERT INTO \"t\" VALUES (?)"), { start });
        QCOMPARE(db.scalar(QStringLiteral("SELECT \"StartTime\" FROM \"t\"")).toDateTime(), start);
        // Comparisons with a bound date-time (the scheduler's due-job test).
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"t\" WHERE \"StartTime\" < ?"),
                       { start.addSecs(1) })
                     .toInt(),
            1);
        // The comparison is strict: the stored time is not earlier than itself. This also fails if
        // the stored value and the bound one are written in different forms.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"t\" WHERE \"StartTime\" < ?"), { start })
                     .toInt(),
            0);
        // The same instant given in UTC compares the same.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"t\" WHERE \"StartTime\" < ?"),
                       { start.addSecs(1).toUTC() })
                     .toInt(),
            1);
        // In a zone two hours ahead of UTC, this value reads 12:05:09 while the table holds
        // 14:05:09. They are equal only if the value is turned into local time before it is bound.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"t\" WHERE \"StartTime\" = ?"), { start.toUTC() })
                .toInt(),
            1);
    }

    // Qt allows a database connection to be used only in the thread that created it. The
    // connection must refuse a foreign thread with an error of class Other, while one opened on
    // that thread works there.
    void aConnectionServesOnlyItsThread()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase database(home);
        DbConnection db = database.connection();
        // Stays empty if the statement does not throw, which then differs from the expected class.
        std::optional<DbErrorClass> failure;
        QThread *thread = QThread::create([&] {
            try {
                db.exec(QStringLiteral("SELECT 1"));
            } catch (const DbError &error) {
                failure = error.errorClass();
            }
            // A connection of its own works on this thread.
            DbConnection own = database.openConnection();
            own.exec(QStringLiteral("SELECT 1"));
        });
        thread->start();
        // The lambda uses this slot's locals by reference, so the thread has to finish before they
        // go. Waiting first also means that failure can be read without a lock.
        QVERIFY(thread->wait(30000));
        delete thread;
        QCOMPARE(failure, std::optional<DbErrorClass>(DbErrorClass::Other));
    }

    void closedConnectionRefusesStatements()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase database(home);
        DbConnection db = database.openConnection();
        // A copy shares the session with the connection it was made from, so closing either one
        // closes both.
        DbConnection copy = db;
        db.close();
        QVERIFY(!copy.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, copy.exec(QStringLiteral("SELECT 1")));
    }
};

// Static data members need one definition outside the class.
QMutex tst_DbConnection::messageLock;
QStringList tst_DbConnection::messages;
QtMessageHandler tst_DbConnection::previousHandler = nullptr;

// Supplies main with a QCoreApplication, so the tests need no display. The moc file is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_DbConnection)
#include "tst_dbconnection.moc"
