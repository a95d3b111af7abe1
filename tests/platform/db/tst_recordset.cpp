/*
 * Runs a RecordSet through opening, moving, editing, batch writing, cloning, sorting, filtering
 * and saving to a file, then checks the outcome against the database itself. Before a test
 * function or data row runs, init() builds a fresh home and database and fills two tables, and
 * cleanup() takes them down, so row numbers and counts can be written into the tests as constants.
 * A typical test opens the item table through openItems(), changes rows in memory, calls
 * updateBatch() and reads the result back with dbValue(), past the record set. Where another
 * process has to interfere, a second connection to the same database plays its part.
 */
#include "platform/db/RecordSet.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

// Record sets against a real database of the test dialect: two small tables,
// one numbered by the database and one with a two-column natural key.
class tst_RecordSet : public QObject
{
    Q_OBJECT

private:
    // Held as optionals so that init() can build them anew for a test and cleanup() can destroy
    // them at a chosen moment, although the test object itself lives for the whole run.
    std::optional<TestHome> m_home;
    // Built from m_home, so it has to be created after it and destroyed before it. The order of
    // these two members gives the same result if cleanup() does not run.
    std::optional<TestDatabase> m_db;

    DbConnection &db() { return m_db->connection(); }
    bool isPostgres() const { return m_db->dialect() == Dialect::PostgreSQL; }

    // Builds the rows that the other tests count on. The names are quoted throughout because
    // PostgreSQL folds unquoted ones to lower case, and because "Order" and "When" are SQL
    // keywords.
    void createTables()
    {
        // The dialects differ in how a number is assigned and in the name of the timestamp type.
        // In SQLite an INTEGER PRIMARY KEY column left out of an INSERT gets the next row number,
        // which is what SERIAL does in PostgreSQL.
        if (isPostgres()) {
            db().exec(
                QStringLiteral("CREATE TABLE \"tblItem\" (\"Id\" SERIAL PRIMARY KEY, \"Name\" VARCHAR(50), "
                               "\"Qty\" INTEGER, \"Flag\" SMALLINT, \"When\" TIMESTAMP)"));
        } else {
            db().exec(
                QStringLiteral("CREATE TABLE \"tblItem\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(50), "
                               "\"Qty\" INTEGER, \"Flag\" SMALLINT, \"When\" DATETIME)"));
        }
        // The key has two columns and the database numbers neither, so a writer must supply both
        // values.
        db().exec(
            QStringLiteral("CREATE TABLE \"tblPart\" (\"AccountId\" INTEGER NOT NULL, "
                           "\"PartitionNumber\" SMALLINT NOT NULL, \"Label\" VARCHAR(30), \"Order\" INTEGER, "
                           "PRIMARY KEY (\"AccountId\", \"PartitionNumber\"))"));
        // Inserted in this order, the rows get Id 1 to 4: delta 4, Alpha 9, charlie 1, bravo 9.
        // The order is deliberately not alphabetical, and the quantity 9 occurs twice so that a
        // second sort key has a tie to break. Changing a name or quantity here changes expected
        // values in many tests.
        const QStringList names { QStringLiteral("delta"), QStringLiteral("Alpha"), QStringLiteral("charlie"),
            QStringLiteral("bravo") };
        const QList<int> quantities { 4, 9, 1, 9 };
        // "When" is left out and so stays null, which openReadsFieldsByNameAndPosition() relies
        // on.
        for (int i = 0; i < names.size(); ++i)
            db().exec(
                QStringLiteral("INSERT INTO \"tblItem\" (\"Name\", \"Qty\", \"Flag\") VALUES (?, ?, 0)"),
                { names.at(i), quantities.at(i) });
        // Partitions 1 to 3 of account 7, labelled P1 to P3. duplicateKeyIsDuplicate() collides
        // with number 2, and joinedRowsAreReadOnly() matches the three numbers with item Ids.
        for (int p = 1; p <= 3; ++p)
            db().exec(
                QStringLiteral("INSERT INTO \"tblPart\" (\"AccountId\", \"PartitionNumber\", \"Label\", "
                               "\"Order\") VALUES (7, ?, ?, 0)"),
                { p, QStringLiteral("P%1").arg(p) });
    }

    // Opens all items with the cursor on the first one. Ordering by Id fixes the positions the
    // tests use: 0 delta, 1 Alpha, 2 charlie, 3 bravo. The last argument names the table that
    // updateBatch() writes to.
    void openItems(RecordSet &rs)
    {
        rs.open(
            db(), QStringLiteral("SELECT * FROM \"tblItem\" ORDER BY \"Id\""), {}, QStringLiteral("tblItem"));
    }

    // Asks the database directly, so a test sees what was really written and not what the record
    // set holds in memory. It uses the connection the record sets use, so that connection must be
    // fit to run a statement at this point.
    QVariant dbValue(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }

    // The same value in every respect that a saved file must keep: type,
    // null or not (a null text too), value and time spec.
    static bool sameExactly(const QVariant &a, const QVariant &b)
    {
        // The type has to be compared on its own, because QVariant's == converts between numeric
        // types: an int 1 and a double 1.0 would pass as equal.
        if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
            return false;
        // QString's == treats a null text and an empty one as equal, and in Qt 6
        // QVariant::isNull() does not look inside the string, so a null text needs its own check.
        if (a.typeId() == QMetaType::QString && a.toString().isNull() != b.toString().isNull())
            return false;
        // QDateTime's == compares moments in time: 12:00 UTC equals 13:00 at an offset of one
        // hour. A file that turned one into the other would go unnoticed without comparing spec
        // and offset.
        if (a.typeId() == QMetaType::QDateTime && !a.isNull()
            && (a.toDateTime().timeSpec() != b.toDateTime().timeSpec()
                || a.toDateTime().offsetFromUtc() != b.toDateTime().offsetFromUtc()))
            return false;
        // Both sides are known to agree on being null here, so one null is enough to settle the
        // answer without comparing contents.
        return a.isNull() || a == b;
    }

    // Lowers the size this process may give a file, for the life of the
    // object; a write past it fails (instead of the signal ending the process).
    class FileSizeLimit
    {
    public:
        // The old limit is stored before anything changes, as the destructor puts it back. The
        // limit is process-wide, so keep the object's scope down to the one write that should
        // fail.
        explicit FileSizeLimit(qint64 bytes)
        {
            ::getrlimit(RLIMIT_FSIZE, &m_previous);
            // Exceeding the limit raises SIGXFSZ, whose default action ends the process. Ignored,
            // the signal leaves write() to fail with an error that the saving code can report. It
            // must be ignored before the limit drops.
            m_handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = m_previous;
            // Lowers the soft limit and leaves the hard one alone. An ordinary process may raise
            // its soft limit again up to the hard one, but could not undo a lowered hard limit.
            limit.rlim_cur = rlim_t(bytes);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Undoes the constructor in reverse: the limit goes up first, so that no write can meet
        // the low limit with the default signal action back in force.
        ~FileSizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
            std::signal(SIGXFSZ, m_handler);
        }
        // A copy would restore the limit and the handler a second time, possibly while another
        // object still needs them lowered.
        FileSizeLimit(const FileSizeLimit &) = delete;
        FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    private:
        rlimit m_previous {};
        void (*m_handler)(int) = SIG_DFL;
    };

    // Lists the names in the order and selection the record set currently shows, so it reflects
    // both sort and filter. It moves the cursor and leaves it at EOF: a caller that wants to read
    // a value afterwards has to move to a row first.
    static QStringList names(RecordSet &rs)
    {
        QStringList list;
        for (rs.moveFirst(); !rs.isEOF(); rs.moveNext())
            list.append(rs.value(QStringLiteral("Name")).toString());
        return list;
    }

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    // QTest calls this before each test function, and again for each row of a data-driven one. The
    // CREATE TABLE statements need a database without these tables, hence the new one.
    void init()
    {
        m_home.emplace();
        m_db.emplace(*m_home);
        createTables();
    }

    // The database goes before the home it was built from. The record sets are locals of the test
    // functions and are gone by now, even after a failed check, since that returns from the
    // function.
    void cleanup()
    {
        m_db.reset();
        m_home.reset();
    }

    void openReadsFieldsByNameAndPosition()
    {
        RecordSet rs;
        // The spy is connected before opening, otherwise the signal sent by open() would be
        // missed.
        QSignalSpy opened(&rs, &RecordSet::opened);
        openItems(rs);
        QCOMPARE(opened.count(), 1);
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.fieldCount(), 5);
        // Names are matched without regard to case, and an unknown name gives -1 here, while
        // value() further down throws for one.
        QCOMPARE(rs.fieldIndex(QStringLiteral("qty")), 2);
        QCOMPARE(rs.fieldIndex(QStringLiteral("QTY")), 2);
        QCOMPARE(rs.fieldIndex(QStringLiteral("Missing")), -1);
        QCOMPARE(rs.fieldName(1), QStringLiteral("Name"));
        // The key was not passed in; the record set finds it from the table name.
        QCOMPARE(rs.keyColumns(), QStringList { QStringLiteral("Id") });
        QVERIFY(!rs.isFieldUpdatable(rs.fieldIndex(QStringLiteral("Id")))); // the autonumber
        QVERIFY(rs.isFieldUpdatable(rs.fieldIndex(QStringLiteral("Name"))));
        QCOMPARE(rs.fieldType(2), QMetaType::fromType<int>());
        // All four "When" values are null, so the type has to come from the column and not from
        // the data.
        QCOMPARE(rs.fieldType(4), QMetaType::fromType<QDateTime>());
        QCOMPARE(rs.recordCount(), 4);
        QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("delta"));
        QCOMPARE(rs.value(2).toInt(), 4);
        QVERIFY(rs.value(QStringLiteral("When")).isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("Nope")));
    }

    void navigationAndBookmarks()
    {
        RecordSet rs;
        openItems(rs);
        // Attached after opening, so that the count starts at zero with the cursor already on row
        // 0.
        QSignalSpy moved(&rs, &RecordSet::currentChanged);
        QVERIFY(!rs.isBOF());
        QCOMPARE(rs.absolutePosition(), 0);
        rs.move(0); // ends an edit: no move
        QCOMPARE(moved.count(), 0);
        rs.moveNext();
        QCOMPARE(moved.count(), 1);
        rs.moveFirst();
        // Stepping back from the first row leads to a state of its own, before the rows: position
        // -1, isBOF() true, and no value to read.
        rs.movePrevious();
        QVERIFY(rs.isBOF());
        QCOMPARE(rs.absolutePosition(), -1);
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(0));
        rs.moveLast();
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("bravo"));
        // Marks bravo at position 3, to be returned to after the cursor has left the rows
        // altogether.
        const RecordSet::Bookmark mark = rs.bookmark();
        rs.moveNext();
        QVERIFY(rs.isEOF());
        QCOMPARE(rs.bookmark(), RecordSet::NoBookmark);
        // EOF counts as position 4 here, one past the last row, so 4 - 2 = 2 is charlie.
        rs.move(-2); // from EOF: the last row is one back
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("charlie"));
        // From position 2 this would land on 12. A relative move past the end stops at EOF and
        // does not throw.
        rs.move(10);
        QVERIFY(rs.isEOF());
        rs.setBookmark(mark);
        QCOMPARE(rs.absolutePosition(), 3);
        rs.setAbsolutePosition(1);
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("Alpha"));
        // An absolute position, unlike a relative move, must name an existing row. With four rows
        // the range ends at 3, so 4 throws.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.setAbsolutePosition(4));

        // Without rows there is nothing to stand on, so BOF and EOF hold at the same time. Loops
        // that test isEOF() first therefore skip an empty set.
        RecordSet empty;
        empty.open(db(), QStringLiteral("SELECT * FROM \"tblItem\" WHERE \"Id\" < 0"));
        QVERIFY(empty.isBOF());
        QVERIFY(empty.isEOF());
        QCOMPARE(empty.recordCount(), 0);
    }

    void editAndUpdateBatchInCallersTransaction()
    {
        RecordSet rs;
        openItems(rs);
        // The first argument of valueChanged is the column index: changing "qty" must report 2,
        // whatever the case of the name used.
        QSignalSpy changed(&rs, &RecordSet::valueChanged);
        rs.setAbsolutePosition(1);
        rs.setValue(QStringLiteral("qty"), 12);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);
        rs.setValue(QStringLiteral("Qty"), 12); // the same value again is no change
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rs.status(), RecordSet::RowStatus::Modified);
        // The value as read stays available next to the edited one until the batch is written: 9
        // against 12.
        QCOMPARE(rs.originalValue(QStringLiteral("Qty")).toInt(), 9);
        QVERIFY(rs.hasPendingChanges());
        rs.move(0);

        {
            // updateBatch() works inside a transaction the caller has opened and leaves the commit
            // to the caller.
            DbTransaction transaction(db());
            rs.updateBatch();
            transaction.commit();
        }
        QVERIFY(!rs.hasPendingChanges());
        QCOMPARE(rs.status(), RecordSet::RowStatus::Unmodified);
        // Once written, the new value becomes the original one, so a later edit is measured
        // against 12 and no longer against 9.
        QCOMPARE(rs.originalValue(QStringLiteral("Qty")).toInt(), 12);
        QCOMPARE(
            dbValue(QStringLiteral("SELECT \"Qty\" FROM \"tblItem\" WHERE \"Name\" = 'Alpha'")).toInt(), 12);
    }

    // One batch whose rows write different column sets, interleaved: each
    // row gets its own columns and values, and nulls take the defaults.
    void batchOfMixedColumnSetsWritesEachRow()
    {
        RecordSet rs;
        openItems(rs);
        rs.setAbsolutePosition(0); // delta: the name only
        rs.setValue(QStringLiteral("Name"), QStringLiteral("delta2"));
        rs.setAbsolutePosition(1); // Alpha: the quantity only
        rs.setValue(QStringLiteral("Qty"), 21);
        rs.setAbsolutePosition(2); // charlie: the name again, another value
        rs.setValue(QStringLiteral("Name"), QStringLiteral("charlie2"));
        // The values are name, quantity and flag. The nulls fall on different columns, so the
        // added rows differ in what they have to write: echo has all three, fox lacks the
        // quantity, and the unnamed row has a quantity alone.
        const QList<QVariantList> added = { { QStringLiteral("echo"), 5, 1 },
            { QStringLiteral("fox"), QVariant(), 0 }, { QVariant(), 7, QVariant() },
            { QStringLiteral("golf"), 8, 1 }, { QStringLiteral("hotel"), QVariant(), 1 } };
        for (const QVariantList &row : added) {
            rs.addNew();
            rs.setValue(QStringLiteral("Name"), row.at(0));
            rs.setValue(QStringLiteral("Qty"), row.at(1));
            rs.setValue(QStringLiteral("Flag"), row.at(2));
        }
        // Called without a transaction of the caller's. Three changed rows and five added ones go
        // out in one batch.
        rs.updateBatch();

        QStringList rows;
        QSqlQuery q = db().exec(
            QStringLiteral("SELECT \"Name\", \"Qty\", \"Flag\" FROM \"tblItem\" ORDER BY \"Id\""));
        // A dash stands for null, which keeps it apart from an empty text and from 0. "fox/-/0"
        // thus says that the quantity is null and the flag is a real zero.
        while (q.next())
            rows << QStringLiteral("%1/%2/%3")
                        .arg(q.value(0).isNull() ? QStringLiteral("-") : q.value(0).toString(),
                            q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString(),
                            q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString());
        // If values were bound to the wrong row or column, it would show here: delta keeps its 4
        // while its name changes, Alpha keeps its name while the quantity becomes 21, and bravo,
        // which was not touched, stays as it was. Ordering by Id also shows that rows were
        // inserted in the order they were added.
        QCOMPARE(rows,
            (QStringList { "delta2/4/0", "Alpha/21/0", "charlie2/1/0", "bravo/9/0", "echo/5/1", "fox/-/0",
                "-/7/-", "golf/8/1", "hotel/-/1" }));
        // Every added row read its number back.
        QSet<int> ids;
        for (rs.moveFirst(); !rs.isEOF(); rs.moveNext())
            ids << rs.value(QStringLiteral("Id")).toInt();
        // Four old rows and five new ones need nine different numbers. A row whose number was not
        // read back would hold null, which toInt() turns into 0.
        QCOMPARE(ids.size(), 9);
        QVERIFY(!ids.contains(0));
    }

    void callersRollbackTakesBackTheBatch()
    {
        RecordSet rs;
        openItems(rs);
        rs.setValue(QStringLiteral("Name"), QStringLiteral("echo"));
        {
            // The transaction object goes out of scope uncommitted, which rolls it back. The row
            // stays 'delta' only if updateBatch() has not committed on its own.
            DbTransaction transaction(db());
            rs.updateBatch();
        } // not committed
        QCOMPARE(
            dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\" WHERE \"Name\" = 'echo'")).toInt(), 0);
    }

    // Key-only criteria: the update finds its row by the key alone and sets
    // only the columns it changed, so another process's change of another
    // column stays.
    void keyOnlyUpdateKeepsOtherColumns()
    {
        RecordSet rs;
        openItems(rs);
        DbConnection other = m_db->openConnection();
        // The record set has already read a quantity of 4. Writing back the whole row would
        // restore that 4, and looking for the row by its old values would find none. 77 survives
        // when neither happens.
        other.exec(QStringLiteral("UPDATE \"tblItem\" SET \"Qty\" = 77 WHERE \"Name\" = 'delta'"));
        rs.setValue(QStringLiteral("Name"), QStringLiteral("delta2"));
        rs.updateBatch();
        QCOMPARE(
            dbValue(QStringLiteral("SELECT \"Qty\" FROM \"tblItem\" WHERE \"Name\" = 'delta2'")).toInt(), 77);
    }

    void keyOnlyChangeOfAVanishedRowIsConcurrency_data()
    {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("update") << false;
        QTest::newRow("delete") << true;
    }

    void keyOnlyChangeOfAVanishedRowIsConcurrency()
    {
        QFETCH(bool, deleteIt);
        RecordSet rs;
        openItems(rs);
        rs.moveLast();
        // Read now, because a deleted row no longer gives out its values.
        const int id = rs.value(QStringLiteral("Id")).toInt();
        rs.moveFirst();
        rs.setValue(QStringLiteral("Qty"), 5); // a change that would succeed
        // The order matters: the first row holds a valid change, the last one is doomed. The batch
        // thus has good work to take back when it fails.
        rs.moveLast();
        if (deleteIt)
            rs.deleteRecord();
        else
            rs.setValue(QStringLiteral("Qty"), 3);
        DbConnection other = m_db->openConnection();
        // Removes bravo through another connection, so the UPDATE or DELETE by key that follows
        // matches no row. That must be reported as an error, not taken as success.
        other.exec(QStringLiteral("DELETE FROM \"tblItem\" WHERE \"Id\" = ?"), { id });

        try {
            rs.updateBatch();
            // QFAIL records the failure and returns from the function; it does not throw, so the
            // handler below does not catch it.
            QFAIL("updateBatch succeeded on a vanished row");
        } catch (const DbError &error) {
            QCOMPARE(error.errorClass(), DbErrorClass::Concurrency);
        }
        // A failed batch keeps its changes pending, so the user's edits are still there to be
        // retried or cancelled.
        QVERIFY(rs.hasPendingChanges());
        rs.moveFirst();
        QCOMPARE(rs.status(), RecordSet::RowStatus::Modified);
        // All or nothing: the first row's change was taken back as well.
        QCOMPARE(
            dbValue(QStringLiteral("SELECT \"Qty\" FROM \"tblItem\" WHERE \"Name\" = 'delta'")).toInt(), 4);
    }

    void lockHeldByAnotherConnectionIsLocked()
    {
        RecordSet rs;
        openItems(rs);
        // One change of each kind: delta is modified, Alpha deleted and foxtrot added. The cursor
        // ends on the added row.
        rs.setValue(QStringLiteral("Qty"), 50);
        rs.moveNext();
        rs.deleteRecord();
        rs.addNew();
        rs.setValue(QStringLiteral("Name"), QStringLiteral("foxtrot"));

        DbConnection other = m_db->openConnection();
        // The open transaction holds a lock after its UPDATE: on the whole database for writing in
        // SQLite, on the one row in PostgreSQL. It is kept until the rollback below.
        other.beginTransaction();
        other.exec(QStringLiteral("UPDATE \"tblItem\" SET \"Qty\" = 60 WHERE \"Name\" = 'delta'"));
        try {
            rs.updateBatch();
            QFAIL("updateBatch succeeded while another connection held the row");
        } catch (const DbError &error) {
            QCOMPARE(error.errorClass(), DbErrorClass::Locked);
        }
        // Nothing was lost: the same three pending changes are still there.
        QCOMPARE(rs.status(), RecordSet::RowStatus::New);
        // Four rows minus the deleted Alpha plus the added foxtrot makes four again.
        QCOMPARE(rs.recordCount(), 4);
        rs.moveFirst();
        QCOMPARE(rs.status(), RecordSet::RowStatus::Modified);
        QCOMPARE(rs.value(QStringLiteral("Qty")).toInt(), 50);
        // Releases the lock and discards the 60, so the second try meets the row as it was first
        // read.
        other.rollback();

        // The same batch is sent again without repeating the edits, which works because the
        // failure left their status alone.
        rs.updateBatch();
        QVERIFY(!rs.hasPendingChanges());
        QCOMPARE(
            dbValue(QStringLiteral("SELECT \"Qty\" FROM \"tblItem\" WHERE \"Name\" = 'delta'")).toInt(), 50);
        QCOMPARE(
            dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\" WHERE \"Name\" = 'Alpha'")).toInt(), 0);
        QCOMPARE(
            dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\" WHERE \"Name\" = 'foxtrot'")).toInt(),
            1);
    }

    void duplicateKeyIsDuplicate()
    {
        RecordSet rs;
        // Bound to account 7, whose three rows createTables() inserted.
        rs.open(db(), QStringLiteral("SELECT * FROM \"tblPart\" WHERE \"AccountId\" = ?"), { 7 },
            QStringLiteral("tblPart"));
        // Both key columns are needed to find one row: the account number alone would match all
        // three partitions.
        QCOMPARE(rs.keyColumns(),
            (QStringList { QStringLiteral("AccountId"), QStringLiteral("PartitionNumber") }));
        rs.addNew();
        rs.setValue(QStringLiteral("AccountId"), 7);
        // Account 7 already has a partition 2. The clash comes to light when the batch is written,
        // not while the values are being set.
        rs.setValue(QStringLiteral("PartitionNumber"), 2);
        try {
            rs.updateBatch();
            QFAIL("a second row with the same key was accepted");
        } catch (const DbError &error) {
            QCOMPARE(error.errorClass(), DbErrorClass::Duplicate);
        }
        // The refused row stays New, so its key can be corrected and the batch tried again.
        QCOMPARE(rs.status(), RecordSet::RowStatus::New);
        // On PostgreSQL this read also depends on the failed batch having ended its transaction,
        // since an aborted one refuses further statements.
        QCOMPARE(dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblPart\"")).toInt(), 3);
    }

    void failedWriteNamesTableAndColumnInTheLog_data()
    {
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("logged");
        // "*70W12" has 6 characters and the column holds 4, so the message can give both lengths.
        // A row already in the table is identified by its key, Id = 1.
        QTest::newRow("changed row, too long") << false << "*70W12"
                                               << "saving a row of tblDial (row Id = 1) failed: a value too "
                                                  "long for tblDial.Prefix (6 characters "
                                                  "where the column holds 4)";
        // For an added row the message has no "(row ...)" part, even though the test sets its Id
        // to 2.
        QTest::newRow("added row, too long")
            << true << "*70W12"
            << "saving a row of tblDial failed: a value too long for tblDial.Prefix (6 characters where the "
               "column holds 4)";
        // "Q1" fits the column but breaks the NOT LIKE '%Q%' condition. With no length to blame,
        // the message names the column being written.
        QTest::newRow("refused for another reason")
            << false << "Q1"
            << "saving a row of tblDial (row Id = 1) failed, writing Prefix";
    }

    // A save refused on one column names the table and the column in the
    // database log, without the value (some values are access codes).
    void failedWriteNamesTableAndColumnInTheLog()
    {
        QFETCH(bool, added);
        QFETCH(QString, prefix);
        QFETCH(QString, logged);
        // SQLite does not hold a text to its declared length: a check does.
        db().exec(
            QStringLiteral("CREATE TABLE \"tblDial\" (\"Id\" SMALLINT PRIMARY KEY, \"Prefix\" VARCHAR(4) "
                           "CHECK (length(\"Prefix\") <= 4 AND \"Prefix\" NOT LIKE '%Q%'))"));
        db().exec(QStringLiteral("INSERT INTO \"tblDial\" (\"Id\", \"Prefix\") VALUES (1, '9')"));
        RecordSet rs;
        rs.open(db(), QStringLiteral("SELECT * FROM \"tblDial\""), {}, QStringLiteral("tblDial"));
        if (added) {
            rs.addNew();
            rs.setValue(QStringLiteral("Id"), 2);
        }
        // The over-long text is accepted in memory; the database's refusal during updateBatch() is
        // what produces the log line.
        rs.setValue(QStringLiteral("Prefix"), prefix);

        // A message handler is a plain function pointer, so the lambda below cannot capture
        // anything and needs a static list. The list outlives the function and must be emptied for
        // each data row.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                // Keeps warnings of this one category, so that messages from elsewhere cannot
                // upset the count of one.
                if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("korvel.db"))
                    messages.append(text);
            });
        db().beginTransaction();
        bool refused = false;
        // The outcome goes into a flag and is checked later. A failing check in here would return
        // at once and leave the test's handler installed and the transaction open.
        try {
            rs.updateBatch();
        } catch (const DbError &) {
            refused = true;
        }
        // Ends the caller's transaction before the table is read again at the end; the row must
        // then still hold '9'.
        db().rollback();
        qInstallMessageHandler(previous);
        QVERIFY(refused);
        // One refused row makes one log line, not one for each layer it passes through.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(logged), qPrintable(messages.first()));
        // (The driver's own text after it may quote the row.)
        const QString ours = messages.first().section(QStringLiteral(" - "), 0, 0);
        // The part before the first " - " is the record set's own wording, and the value must not
        // appear in it.
        QVERIFY2(!ours.contains(prefix), qPrintable(messages.first()));
        QCOMPARE(dbValue(QStringLiteral("SELECT \"Prefix\" FROM \"tblDial\" WHERE \"Id\" = 1")).toString(),
            QStringLiteral("9"));
    }

    void missingTableIsMissingTable()
    {
        RecordSet rs;
        try {
            rs.open(db(), QStringLiteral("SELECT * FROM \"tblNowhere\""));
            QFAIL("opened a table that does not exist");
        } catch (const DbError &error) {
            QCOMPARE(error.errorClass(), DbErrorClass::MissingTable);
        }
        // A failed open() leaves the record set closed, not half set up.
        QVERIFY(!rs.isOpen());
    }

    void addedRowsReadBackTheirAutonumber()
    {
        RecordSet rs;
        openItems(rs);
        QSignalSpy changed(&rs, &RecordSet::valueChanged);
        rs.addNew();
        rs.setValue(QStringLiteral("Name"), QStringLiteral("golf"));
        rs.addNew();
        rs.setValue(QStringLiteral("Name"), QStringLiteral("hotel"));
        // The database assigns the number, so it is null until the row has been written, and
        // setting it by hand is refused.
        QVERIFY(rs.value(QStringLiteral("Id")).isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.setValue(QStringLiteral("Id"), 99));
        // Drops the signals caused by the setValue() calls above, leaving those that updateBatch()
        // sends.
        changed.clear();
        rs.updateBatch();
        // Two rows receive numbers but one signal arrives, since valueChanged concerns the row
        // under the cursor, here hotel.
        QCOMPARE(changed.count(), 1); // the current row's number arrived
        const int hotel = rs.value(QStringLiteral("Id")).toInt();
        rs.movePrevious();
        const int golf = rs.value(QStringLiteral("Id")).toInt();
        QVERIFY(golf > 4);
        // golf was added first and so gets the lower number: rows are inserted in the order of
        // addNew().
        QCOMPARE(hotel, golf + 1);
        QCOMPARE(rs.status(), RecordSet::RowStatus::Unmodified);
        QCOMPARE(dbValue(QStringLiteral("SELECT \"Name\" FROM \"tblItem\" WHERE \"Id\" = ?"), { hotel })
                     .toString(),
            QStringLiteral("hotel"));
        // The new row can be changed and written again by its number.
        rs.setValue(QStringLiteral("Qty"), 3);
        // The cursor is on golf since movePrevious(), so its quantity is the one written. Finding
        // that row needs the number that was read back.
        rs.updateBatch();
        QCOMPARE(
            dbValue(QStringLiteral("SELECT \"Qty\" FROM \"tblItem\" WHERE \"Id\" = ?"), { golf }).toInt(), 3);
    }

    void clonesShareRowsAndOwnTheirCursors()
    {
        RecordSet rs;
        openItems(rs);
        std::unique_ptr<RecordSet> copy = rs.clone();
        // Listens on the original while the edits are made through the clone.
        QSignalSpy originalChanged(&rs, &RecordSet::valueChanged);
        copy->moveLast();
        QCOMPARE(rs.absolutePosition(), 0);
        copy->setSort(QStringLiteral("Name"));
        // Sort order and cursor belong to the single record set, so neither the clone's sort nor
        // its move shows on the original.
        QCOMPARE(rs.sort(), QString());
        copy->moveFirst();
        QCOMPARE(copy->value(QStringLiteral("Name")).toString(), QStringLiteral("Alpha"));

        // A change through the clone is the original's pending change too.
        copy->setAbsolutePosition(3); // delta, the original's current row
        copy->setValue(QStringLiteral("Qty"), 40);
        // The original gets the signal because the changed row is the one under its own cursor.
        QCOMPARE(originalChanged.count(), 1);
        QCOMPARE(rs.value(QStringLiteral("Qty")).toInt(), 40);
        QVERIFY(rs.hasPendingChanges());

        // A row found on the clone is reached on the original by bookmark.
        QVERIFY(copy->find(
            [](const RecordSet::Row &row) { return row.value(QStringLiteral("Name")) == "charlie"; }, true));
        // charlie lies before the clone's cursor, at 2 against 3, so the search with true as
        // second argument is not limited to the rows that follow. The bookmark then names the row
        // across clones, independent of either one's sort.
        rs.setBookmark(copy->bookmark());
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("charlie"));

        // A row deleted on the clone disappears from the original.
        copy->deleteRecord();
        // The count drops at once, yet the original's cursor still stands on the deleted row and
        // reports it as Deleted.
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.status(), RecordSet::RowStatus::Deleted);
        // Called on the original, this writes the changes made through the clone: the quantity 40
        // and the deletion of charlie.
        rs.updateBatch();
        QCOMPARE(dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\"")).toInt(), 3);
        QCOMPARE(
            dbValue(QStringLiteral("SELECT \"Qty\" FROM \"tblItem\" WHERE \"Name\" = 'delta'")).toInt(), 40);
    }

    void sortToggles_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QString() << QStringList { "delta", "Alpha", "charlie", "bravo" };
        QTest::newRow("ascending, case-blind")
            << "Name ASC" << QStringList { "Alpha", "bravo", "charlie", "delta" };
        QTest::newRow("descending") << "name DESC" << QStringList { "delta", "charlie", "bravo", "Alpha" };
        // Quantities in falling order are 9, 9, 4, 1. The name decides between the two nines, so
        // Alpha comes before bravo, then delta and charlie.
        QTest::newRow("two keys") << "Qty DESC, Name" << QStringList { "Alpha", "bravo", "delta", "charlie" };
        // Field names may stand in brackets, and extra blanks after the comma do no harm. The
        // nines now come last, with bravo before Alpha because the name runs downwards.
        QTest::newRow("bracketed") << "[Qty] ASC,  [Name] DESC"
                                   << QStringList { "charlie", "delta", "bravo", "Alpha" };
    }

    void sortToggles()
    {
        QFETCH(QString, sort);
        QFETCH(QStringList, expected);
        RecordSet rs;
        openItems(rs);
        // An earlier sort is in place first, so the "none" row shows that an empty text returns to
        // the order of the query, and the others show that a new sort replaces the old one.
        rs.setSort(QStringLiteral("Name DESC"));
        rs.setSort(sort);
        QCOMPARE(rs.sort(), sort.trimmed());
        QCOMPARE(names(rs), expected);
    }

    void sortKeepsTheCurrentRowAndRefusesUnknownFields()
    {
        RecordSet rs;
        openItems(rs);
        rs.setAbsolutePosition(2); // charlie
        rs.setSort(QStringLiteral("Name"));
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("charlie"));
        QCOMPARE(rs.absolutePosition(), 2);
        // A sort on a field that does not exist throws and leaves the previous sort in force.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.setSort(QStringLiteral("Colour ASC")));
        QCOMPARE(rs.sort(), QStringLiteral("Name"));
    }

    void filterWithAPredicate()
    {
        RecordSet rs;
        openItems(rs);
        QSignalSpy rows(&rs, &RecordSet::rowsChanged);
        rs.setFilter([](const RecordSet::Row &row) { return row.value(QStringLiteral("Qty")).toInt() > 5; });
        QVERIFY(rs.isFiltered());
        QCOMPARE(rows.count(), 1);
        // Alpha and bravo, with 9 each, pass the test for more than 5. names() leaves the cursor
        // at EOF, hence the moveFirst() that follows.
        QCOMPARE(names(rs), (QStringList { "Alpha", "bravo" }));

        // Changes to rows the filter hides are still sent.
        rs.moveFirst();
        rs.setValue(QStringLiteral("Qty"), 10);
        // A clone without the filter can reach delta, which has a quantity of 4 and is not shown
        // by rs.
        std::unique_ptr<RecordSet> all = rs.clone();
        all->clearFilter();
        all->moveFirst();
        all->setValue(QStringLiteral("Qty"), 11); // delta, hidden from rs
        // The filter can be fetched as a predicate and set again later, which lets a caller lift
        // it for a while.
        const RecordSet::Predicate remembered = rs.filter();
        rs.clearFilter();
        QCOMPARE(rs.recordCount(), 4);
        rs.setFilter(remembered);
        rs.updateBatch();
        // Alpha 10, delta 11, charlie 1 and bravo 9. The sum is right only if delta was written
        // although the filter was hiding it during the batch.
        QCOMPARE(dbValue(QStringLiteral("SELECT SUM(\"Qty\") FROM \"tblItem\"")).toInt(), 10 + 11 + 1 + 9);

        // With every row filtered out the set behaves as an empty one.
        rs.setFilter([](const RecordSet::Row &) { return false; });
        QVERIFY(rs.isBOF() && rs.isEOF());
    }

    // Operator text reaches the database and the filters as itself: quotes,
    // % and * are neither SQL nor wildcards.
    void operatorTextIsLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien's");
        QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
        QTest::newRow("percent") << QStringLiteral("100%");
        QTest::newRow("star") << QStringLiteral("*");
        // Pasted into an INSERT, this would close the statement and delete the table's rows. Bound
        // as a parameter it is just a name.
        QTest::newRow("injection") << QStringLiteral("x'); DELETE FROM \"tblItem\"; --");
        QTest::newRow("underscore and brackets") << QStringLiteral("_[a]_");
    }

    void operatorTextIsLiteral()
    {
        QFETCH(QString, text);
        RecordSet rs;
        openItems(rs);
        rs.addNew();
        rs.setValue(QStringLiteral("Name"), text);
        rs.addNew();
        rs.setValue(QStringLiteral("Name"), QStringLiteral("plain"));
        rs.updateBatch();
        // Four rows from createTables() plus the two added here. Had the text been run as SQL, the
        // count would differ.
        QCOMPARE(dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\"")).toInt(), 6);
        QCOMPARE(
            dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\" WHERE \"Name\" = ?"), { text }).toInt(),
            1);

        // Reads the rows again so that the filter works on the text as it came back from the
        // database, not on the copy typed in above.
        rs.requery();
        // At most two characters: "10" for "100%", and the star on its own for "*". None of the
        // other names starts with these, so a single row must be left. A star taken as a wildcard
        // would let them all through.
        const QString prefix = text.left(2);
        rs.setFilter([prefix](const RecordSet::Row &row) {
            return row.value(QStringLiteral("Name")).toString().startsWith(prefix, Qt::CaseInsensitive);
        });
        QCOMPARE(names(rs), QStringList { text });
        QVERIFY(rs.find(
            [&text](const RecordSet::Row &row) { return row.value(QStringLiteral("Name")) == text; }, true));
    }

    void valuesConvertToTheFieldType()
    {
        RecordSet rs;
        openItems(rs);
        rs.setValue(QStringLiteral("Flag"), true);
        // A true value is stored as -1 in a number field, so code that reads the column must not
        // compare it with 1.
        QCOMPARE(rs.value(QStringLiteral("Flag")).toInt(), -1);
        rs.setValue(QStringLiteral("Qty"), QStringLiteral("17"));
        // Compared as a QVariant, which also checks that the text "17" has become an int: Qt 6
        // does not treat a text and a number as equal.
        QCOMPARE(rs.value(QStringLiteral("Qty")), QVariant(17));
        // Text that is not a number is refused, and the check after it shows that the earlier 17
        // has not been touched.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.setValue(QStringLiteral("Qty"), QStringLiteral("seventeen")));
        QCOMPARE(rs.value(QStringLiteral("Qty")).toInt(), 17);
        const QDateTime when(QDate(2026, 3, 29), QTime(1, 30, 15));
        rs.setValue(QStringLiteral("When"), when);
        rs.updateBatch();
        rs.requery();
        QCOMPARE(rs.value(QStringLiteral("Flag")).toInt(), -1);
        QCOMPARE(rs.value(QStringLiteral("When")).toDateTime(), when);
        // SQLite has no date type of its own, so the column's declared type has to decide that the
        // value comes back as a QDateTime and not as text.
        QCOMPARE(rs.value(QStringLiteral("When")).typeId(), QMetaType::QDateTime);
    }

    // A deleted row stays current until the cursor moves on, so the usual
    // "delete, move next" loop removes every row.
    void deleteLoopRemovesEveryRow()
    {
        RecordSet rs;
        openItems(rs);
        rs.moveFirst();
        // Four passes. The deleted row keeps its place until moveNext(), which then goes to the
        // next remaining row; if deleting moved the cursor as well, the loop would skip every
        // second row.
        while (!rs.isEOF()) {
            rs.deleteRecord();
            QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("Name")));
            rs.moveNext();
        }
        QCOMPARE(rs.recordCount(), 0);
        rs.updateBatch();
        QCOMPARE(dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\"")).toInt(), 0);
    }

    void cancelBatchAndRequeryDropPendingChanges()
    {
        RecordSet rs;
        openItems(rs);
        rs.setValue(QStringLiteral("Name"), QStringLiteral("changed"));
        rs.moveNext();
        rs.deleteRecord();
        rs.addNew();
        // Undoes one change of each kind: the new name of delta, the deletion of Alpha and the
        // empty added row.
        rs.cancelBatch();
        QVERIFY(!rs.hasPendingChanges());
        QCOMPARE(names(rs), (QStringList { "delta", "Alpha", "charlie", "bravo" }));

        rs.moveFirst();
        rs.setValue(QStringLiteral("Name"), QStringLiteral("changed"));
        // Inserted behind the record set's back, so it shows up after requery(): 4 + 1 = 5 rows.
        // The pending name change is dropped at the same time.
        db().exec(QStringLiteral("INSERT INTO \"tblItem\" (\"Name\") VALUES ('india')"));
        rs.requery();
        QVERIFY(!rs.hasPendingChanges());
        QCOMPARE(rs.recordCount(), 5);
    }

    void pendingChangesSurviveSaveAndOpenFile()
    {
        // The record set that saves the file is destroyed before it is read, so what is checked
        // below can come from nowhere but the file.
        const QString path = m_home->filePath(QStringLiteral("1"));
        {
            RecordSet rs;
            openItems(rs);
            rs.setSort(QStringLiteral("Name"));
            rs.moveFirst(); // Alpha
            rs.setValue(QStringLiteral("Qty"), 90);
            rs.setValue(QStringLiteral("Name"), QStringLiteral("Alpha 'A' 100%"));
            rs.moveNext(); // bravo
            rs.deleteRecord();
            rs.addNew();
            rs.setValue(QStringLiteral("Name"), QStringLiteral("juliet"));
            rs.setValue(QStringLiteral("When"), QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
            // The file holds every row whatever the filter shows.
            rs.setFilter(
                [](const RecordSet::Row &row) { return row.value(QStringLiteral("Qty")).toInt() == 1; });
            rs.save(path);
        }
        struct stat info;
        // Asks the system for the permission bits themselves: readable and writable by the owner,
        // and nothing for anybody else.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u); // it may hold access codes

        RecordSet restored;
        restored.openFile(path);
        // The file restores the rows but not a connection, so one has to be supplied before
        // updateBatch().
        restored.setConnection(db());
        QCOMPARE(restored.sort(), QStringLiteral("Name"));
        // The sort came back with the file, the filter did not: under it charlie alone would be
        // shown.
        QCOMPARE(restored.recordCount(), 4); // bravo deleted, juliet added
        QVERIFY(restored.hasPendingChanges());
        QVERIFY(restored.find(
            [](const RecordSet::Row &row) { return row.value(QStringLiteral("Qty")) == 90; }, true));
        QCOMPARE(restored.status(), RecordSet::RowStatus::Modified);
        QCOMPARE(restored.value(QStringLiteral("Name")).toString(), QStringLiteral("Alpha 'A' 100%"));
        // The values as first read are in the file beside the changed ones, so the restored row
        // still knows what was edited.
        QCOMPARE(restored.originalValue(QStringLiteral("Name")).toString(), QStringLiteral("Alpha"));
        QVERIFY(restored.find(
            [](const RecordSet::Row &row) { return row.status() == RecordSet::RowStatus::New; }, true));
        QCOMPARE(restored.value(QStringLiteral("When")).toDateTime(),
            QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));

        // Writes edits that were made by a record set that no longer exists: Alpha is updated,
        // bravo deleted and juliet inserted.
        restored.updateBatch();
        QCOMPARE(dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\"")).toInt(), 4);
        QCOMPARE(dbValue(QStringLiteral("SELECT \"Qty\" FROM \"tblItem\" WHERE \"Name\" = ?"),
                     { QStringLiteral("Alpha 'A' 100%") })
                     .toInt(),
            90);
        QCOMPARE(
            dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\" WHERE \"Name\" = 'bravo'")).toInt(), 0);
        // The cursor still stands on juliet, found above, and the number the database gave it has
        // been read back into the row.
        QCOMPARE(restored.value(QStringLiteral("Name")).toString(), QStringLiteral("juliet"));
        QCOMPARE(restored.value(QStringLiteral("Id")),
            dbValue(QStringLiteral("SELECT \"Id\" FROM \"tblItem\" WHERE \"Name\" = 'juliet'")));
    }

    // Restoring in place: clones see the restored rows as well.
    void openFileInPlaceReachesClones()
    {
        const QString path = m_home->filePath(QStringLiteral("2"));
        RecordSet rs;
        openItems(rs);
        rs.setValue(QStringLiteral("Qty"), 33);
        rs.save(path);
        std::unique_ptr<RecordSet> copy = rs.clone();
        // Returns the shared rows to a quantity of 4, which the clone sees, so that the 33 seen
        // later must come from the file.
        rs.cancelBatch();
        QCOMPARE(copy->value(QStringLiteral("Qty")).toInt(), 4);
        rs.openFile(path);
        // The cursor is placed anew, as the rows it stood on have been replaced.
        copy->moveFirst();
        QCOMPARE(copy->value(QStringLiteral("Qty")).toInt(), 33);
        QCOMPARE(copy->status(), RecordSet::RowStatus::Modified);
    }

    void damagedFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("cut"); // bytes taken off the end of a saved file; negative adds bytes
        QTest::newRow("missing") << QByteArray() << false << 0;
        QTest::newRow("empty") << QByteArray() << true << 0;
        QTest::newRow("text") << QByteArray("Provider=SQLite;Data Source=x\n") << true << 0;
        // "saved" is not file content but a marker: the test writes a genuine file and then
        // changes its length by the number of bytes given.
        QTest::newRow("truncated") << QByteArray("saved") << true << 7;
        QTest::newRow("one byte short") << QByteArray("saved") << true << 1;
        QTest::newRow("a byte too many") << QByteArray("saved") << true << -1;
    }

    void damagedFileChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, write);
        QFETCH(int, cut);
        const QString path = m_home->filePath(QStringLiteral("3"));
        RecordSet rs;
        openItems(rs);
        if (bytes == "saved") {
            rs.save(path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // A cut of 7 shortens the file by seven bytes; a cut of -1 makes it one byte longer,
            // since the size minus -1 is the size plus one.
            QVERIFY(file.resize(file.size() - cut));
        } else if (write) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // An unsaved edit, made after the file was written. It shows whether a failed openFile()
        // leaves the current rows and their pending changes in place.
        rs.setValue(QStringLiteral("Qty"), 8);
        try {
            rs.openFile(path);
            QFAIL("a damaged file was read");
        } catch (const DbError &error) {
            QCOMPARE(error.errorClass(), DbErrorClass::Other);
            // The message has to name the file, so that the user can tell which one could not be
            // read.
            QVERIFY(error.text().contains(path));
        }
        QCOMPARE(rs.recordCount(), 4);
        QCOMPARE(rs.value(QStringLiteral("Qty")).toInt(), 8);
        QVERIFY(rs.hasPendingChanges());
    }

    void fileReadsBackExactly_data()
    {
        QTest::addColumn<int>("options");
        // Passed as int and turned back into SaveOptions by the tests.
        // interruptedSaveLeavesThePreviousFile() uses these two rows as well.
        QTest::newRow("synced") << int(RecordSet::NoSaveOption);
        QTest::newRow("not synced") << int(RecordSet::NoSync);
    }

    // Every row comes back as it was saved, with or without waiting for the
    // disk: the values as read and as current with their types and nulls,
    // each row's status, the deleted rows, and the query with its parameters.
    void fileReadsBackExactly()
    {
        QFETCH(int, options);
        const QString path = m_home->filePath(QStringLiteral("exact"));
        // "Twice" is calculated and "Nothing" is null in all rows, so the file must also cope with
        // columns that have no table column behind them. The parameter 0 lets all four items
        // through.
        const QString sql = QStringLiteral(
            "SELECT \"Id\", \"Name\", \"Qty\", \"Flag\", \"When\", \"Qty\" * 2 AS \"Twice\", "
            "NULL AS \"Nothing\" FROM \"tblItem\" WHERE \"Qty\" > ? ORDER BY \"Id\"");
        RecordSet rs;
        rs.open(db(), sql, { 0 }, QStringLiteral("tblItem"));
        rs.moveFirst(); // delta
        // A null text here and an empty one on the added row below: the file has to keep the two
        // apart, which is what sameExactly() looks for.
        rs.setValue(QStringLiteral("Name"), QString());
        rs.setValue(QStringLiteral("When"), QDateTime(QDate(2027, 3, 28), QTime(2, 30), Qt::UTC));
        rs.moveNext(); // Alpha
        rs.setValue(QStringLiteral("Name"), QStringLiteral("\u00dcn\u00efc\u00f8d\u00e9 \u2713 \"quoted\""));
        rs.setValue(QStringLiteral("Qty"), QVariant());
        // Local time with milliseconds, where delta has UTC and the added row a fixed offset, so
        // that three kinds of time are stored.
        rs.setValue(QStringLiteral("When"), QDateTime(QDate(2026, 10, 25), QTime(2, 30, 15, 250)));
        rs.moveNext(); // charlie
        rs.deleteRecord();
        rs.addNew();
        rs.setValue(QStringLiteral("Name"), QStringLiteral(""));
        rs.setValue(QStringLiteral("Flag"), true);
        // A date before 1970 and a negative offset, five hours behind UTC, so both signs have to
        // survive.
        rs.setValue(QStringLiteral("When"),
            QDateTime(QDate(1899, 12, 30), QTime(23, 59), Qt::OffsetFromUTC, -5 * 3600));
        rs.addNew();
        rs.deleteRecord(); // added and dropped: not part of the rows
        rs.save(path, RecordSet::SaveOptions(options));

        RecordSet restored;
        restored.openFile(path);
        QCOMPARE(restored.fieldCount(), rs.fieldCount());
        for (int c = 0; c < rs.fieldCount(); ++c) {
            QCOMPARE(restored.fieldName(c), rs.fieldName(c));
            QCOMPARE(restored.fieldType(c), rs.fieldType(c));
            QCOMPARE(restored.isFieldUpdatable(c), rs.isFieldUpdatable(c));
        }
        QCOMPARE(restored.keyColumns(), rs.keyColumns());
        // Four rows, less charlie, plus the one that was added and kept. The row added and dropped
        // again counts for nothing.
        QCOMPARE(restored.recordCount(), 4);
        QCOMPARE(restored.recordCount(), rs.recordCount());
        restored.moveFirst();
        // Both cursors advance together, so rows are compared by position and the file must also
        // keep their order.
        for (rs.moveFirst(); !rs.isEOF(); rs.moveNext(), restored.moveNext()) {
            QCOMPARE(restored.status(), rs.status());
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QString name = rs.fieldName(c);
                QVERIFY2(sameExactly(restored.value(c), rs.value(c)), qPrintable(name));
                QVERIFY2(sameExactly(restored.originalValue(name), rs.originalValue(name)), qPrintable(name));
            }
        }

        // The deleted row is still there to be deleted, and the query reads again.
        restored.setConnection(db());
        restored.updateBatch();
        QCOMPARE(
            dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\" WHERE \"Name\" = 'charlie'")).toInt(),
            0);
        restored.requery();
        // One row should be left: delta with 4. Alpha and the added row have a null quantity,
        // which is not greater than 0, and charlie is gone. It takes both the saved query and its
        // parameter to arrive at this.
        QCOMPARE(restored.recordCount(),
            dbValue(QStringLiteral("SELECT COUNT(*) FROM \"tblItem\" WHERE \"Qty\" > 0")).toInt());
    }

    void interruptedSaveLeavesThePreviousFile_data() { fileReadsBackExactly_data(); }

    // A save stopped half way (here by the file size limit) fails, and the
    // folder holds the file as it was before, and nothing else.
    void interruptedSaveLeavesThePreviousFile()
    {
        QFETCH(int, options);
        // A folder of its own, so that anything left behind by the failed save shows up in the
        // listing.
        const QDir folder(m_home->filePath(QStringLiteral("cache")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QString path = folder.filePath(QStringLiteral("1"));
        RecordSet rs;
        openItems(rs);
        rs.setValue(QStringLiteral("Qty"), 11);
        rs.save(path, RecordSet::SaveOptions(options));
        const qint64 size = QFileInfo(path).size();
        rs.setValue(QStringLiteral("Qty"), 22);
        {
            // Half of a complete file is certain to be too little, so the write breaks off part
            // way. The scope ends right after it, which lifts the limit again for the rest of the
            // test.
            const FileSizeLimit limit(size / 2);
            QVERIFY_THROWS_EXCEPTION(DbError, rs.save(path, RecordSet::SaveOptions(options)));
        }
        // Hidden and system files are listed too, as a leftover temporary file might be either.
        QCOMPARE(
            folder.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList { QStringLiteral("1") });
        QCOMPARE(QFileInfo(path).size(), size);
        RecordSet restored;
        restored.openFile(path);
        restored.moveFirst();
        // The earlier save held 11. Finding 22 here, or failing to open the file, would mean that
        // the interrupted save had touched it.
        QCOMPARE(restored.value(QStringLiteral("Qty")).toInt(), 11);

        rs.save(path, RecordSet::SaveOptions(options)); // and a save that can finish replaces it
        restored.openFile(path);
        restored.moveFirst();
        QCOMPARE(restored.value(QStringLiteral("Qty")).toInt(), 22);
    }

    void tableAndKeyTakenFromASingleTableQuery()
    {
        RecordSet rs;
        rs.open(db(),
            QStringLiteral("SELECT \"AccountId\", \"PartitionNumber\", \"Label\" FROM \"tblPart\" "
                           "WHERE \"AccountId\" = ? ORDER BY \"PartitionNumber\""),
            { 7 });
        // No table name was passed to open(); it is taken from the query, which reads from one
        // table and includes its key columns.
        QCOMPARE(rs.updateTable(), QStringLiteral("tblPart"));
        // The cursor is on partition 1, the first by the query's order.
        rs.setValue(QStringLiteral("Label"), QStringLiteral("Front"));
        rs.updateBatch();
        QCOMPARE(dbValue(QStringLiteral("SELECT \"Label\" FROM \"tblPart\" WHERE \"PartitionNumber\" = 1"))
                     .toString(),
            QStringLiteral("Front"));
    }

    void joinedRowsAreReadOnly()
    {
        RecordSet rs;
        rs.open(db(),
            QStringLiteral("SELECT i.\"Name\", p.\"Label\" FROM \"tblItem\" i "
                           "JOIN \"tblPart\" p ON p.\"PartitionNumber\" = i.\"Id\" ORDER BY i.\"Id\""));
        // Partitions 1 to 3 match the items with Id 1 to 3. bravo has Id 4 and no partner, so it
        // drops out.
        QCOMPARE(rs.recordCount(), 3);
        // With two tables in the query there is none to write to, and fields are refused when set,
        // not later when the batch is written.
        QCOMPARE(rs.updateTable(), QString());
        QVERIFY(!rs.isFieldUpdatable(0));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.setValue(QStringLiteral("Label"), QStringLiteral("x")));
        QVERIFY(!rs.hasPendingChanges());
        // The query alone would run; it is the table named for updating that does not exist, and
        // that already fails in open().
        QVERIFY_THROWS_EXCEPTION(
            DbError, rs.open(db(), QStringLiteral("SELECT 1"), {}, QStringLiteral("tblGone")));
    }

    // The catalog's own tables: an account numbered by the database, and its
    // lock row refused a second time, as the account lock relies on.
    void accountAndLockOnTheRealSchema()
    {
        TestHome home;
        // Uses the full schema in a second database, apart from the one init() made. It is
        // declared after its home so that it is destroyed first.
        TestDatabase database(home, TestDatabase::Content::Schema);
        DbConnection &db = database.connection();
        RecordSet customer;
        customer.open(db,
            QStringLiteral("SELECT * FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
            { QStringLiteral("00001234") });
        QCOMPARE(customer.updateTable(), QStringLiteral("tblCustomer"));
        // The account number comes from the database, as with "Id" in the item table, so it cannot
        // be set.
        QVERIFY(!customer.isFieldUpdatable(customer.fieldIndex(QStringLiteral("AccountId"))));
        customer.addNew();
        customer.setValue(QStringLiteral("DownloaderAccountNumber"), QStringLiteral("00001234"));
        customer.setValue(QStringLiteral("Folder"), QStringLiteral("TEMPLATE"));
        customer.setValue(QStringLiteral("InstallationDate"), QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
        customer.updateBatch();
        // Available right after the batch without reading the row again. The lock rows below need
        // it to refer to the account.
        const QVariant accountId = customer.value(QStringLiteral("AccountId"));
        QVERIFY(accountId.toInt() > 0);

        // Opens a new record set on each call and adds a row whatever it finds, as a second
        // process would. The decision is left to the table's key.
        auto lockRow = [&](int lockedBy) {
            RecordSet lock;
            lock.open(db, QStringLiteral("SELECT * FROM \"tblCustomerLock\" WHERE \"AccountId\" = ?"),
                { accountId });
            lock.addNew();
            lock.setValue(QStringLiteral("AccountId"), accountId);
            lock.setValue(QStringLiteral("LockedBy"), lockedBy);
            lock.updateBatch();
        };
        lockRow(3);
        try {
            // The account is the same and only the holder differs, so the database refuses the row
            // and the first lock stands.
            lockRow(4);
            QFAIL("a second lock row was accepted");
        } catch (const DbError &error) {
            QCOMPARE(error.errorClass(), DbErrorClass::Duplicate);
        }
        // Deleting the account deletes its lock with it.
        customer.deleteRecord();
        customer.updateBatch();
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomerLock\"")).toInt(), 0);
    }

    // A receiver may drop a clone while the rows change.
    void receiverMayDropAClone()
    {
        RecordSet rs;
        openItems(rs);
        std::unique_ptr<RecordSet> first = rs.clone();
        std::unique_ptr<RecordSet> second = rs.clone();
        // The second clone is destroyed while the change is still being announced, so the code
        // that notifies the clones must cope with one of them vanishing between two signals.
        connect(first.get(), &RecordSet::rowsChanged, this, [&] { second.reset(); });
        rs.deleteRecord();
        QVERIFY(!second);
        QCOMPARE(first->recordCount(), 3);
        second = rs.clone();
        // The same for the signal sent when the rows are read anew. The earlier connection is
        // still active, so either signal may drop the clone.
        connect(first.get(), &RecordSet::opened, this, [&] { second.reset(); });
        rs.requery();
        QVERIFY(!second);
        // The deletion was pending and had not been written, so requery() brings the row back: 3
        // becomes 4.
        QCOMPARE(first->recordCount(), 4);
    }

    void gridSignalsReachEveryClone()
    {
        RecordSet rs;
        openItems(rs);
        std::unique_ptr<RecordSet> grid = rs.clone();
        grid->setSort(QStringLiteral("Name"));
        QSignalSpy data(grid.get(), &RecordSet::dataChanged);
        QSignalSpy rows(grid.get(), &RecordSet::rowsChanged);
        rs.setValue(QStringLiteral("Qty"), 2); // delta: last in the grid's order
        QCOMPARE(data.count(), 1);
        // Row and column are given as the receiving clone sees them. delta is row 0 in rs, but
        // sorted by name it comes after Alpha, bravo and charlie, hence row 3; column 2 is the
        // quantity.
        QCOMPARE(data.first().at(0).toInt(), 3);
        QCOMPARE(data.first().at(1).toInt(), 2);
        QCOMPARE(grid->row(3).value(QStringLiteral("Qty")).toInt(), 2);
        rs.addNew();
        // An added row is announced as a change of the rows, not of the data, and once.
        QCOMPARE(rows.count(), 1);
        QCOMPARE(grid->recordCount(), 5);
    }
};

// Runs the tests with an application object that needs no display. The .moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_RecordSet)
#include "tst_recordset.moc"
