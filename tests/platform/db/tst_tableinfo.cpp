/*
 * Reads table descriptions through a connection, changes the schema and reads again, to show that
 * what the connection keeps never outlives the table it describes. The tests share one fixture, a
 * fresh database with the table tblItem, built before each test function or data row and taken
 * down after it. Staleness is checked by reading once before the change, so that there is
 * something to keep, and comparing the answer afterwards, both from TableInfo directly and through
 * a RecordSet.
 */
#include "platform/db/RecordSet.h"
#include "platform/db/TableInfo.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QTest>
#include <optional>

// Table descriptions against a real database of the test dialect, and what a
// connection keeps of them between record sets.
class tst_TableInfo : public QObject
{
    Q_OBJECT

private:
    // The database is built from the home, so the home is made first and destroyed last. Both are
    // optional so that each test can start with new ones.
    std::optional<TestHome> m_home;
    std::optional<TestDatabase> m_db;

    // Valid only between init() and cleanup(), while m_db holds a value.
    DbConnection &db() { return m_db->connection(); }
    bool isPostgres() const { return m_db->dialect() == Dialect::PostgreSQL; }

    static QStringList columnNames(const TableInfo &info)
    {
        QStringList names;
        for (const TableInfo::Column &column : info.columns)
            names.append(column.name);
        return names;
    }

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }

    void init()
    {
        m_home.emplace();
        m_db.emplace(*m_home);
        // SERIAL in PostgreSQL and INTEGER PRIMARY KEY in SQLite both number new rows by
        // themselves, so the auto-number check holds for either dialect. The quotes keep
        // PostgreSQL from folding the names to lower case.
        db().exec(isPostgres() ? QStringLiteral("CREATE TABLE \"tblItem\" (\"Id\" SERIAL PRIMARY KEY, "
                                                "\"Name\" VARCHAR(50), \"Qty\" INTEGER)")
                               : QStringLiteral("CREATE TABLE \"tblItem\" (\"Id\" INTEGER PRIMARY KEY, "
                                                "\"Name\" VARCHAR(50), \"Qty\" INTEGER)"));
    }

    void cleanup()
    {
        m_db.reset();
        m_home.reset();
    }

    // A second read (kept by the connection) says what the first said.
    void describesColumnsKeyAndAutoNumber()
    {
        for (int read = 1; read <= 2; ++read) {
            const TableInfo info = TableInfo::read(db(), QStringLiteral("tblItem"));
            QCOMPARE(info.name, QStringLiteral("tblItem"));
            QCOMPARE(columnNames(info), (QStringList { "Id", "Name", "Qty" }));
            QCOMPARE(info.columns.at(1).type, QMetaType::fromType<QString>());
            QCOMPARE(info.columns.at(2).type, QMetaType::fromType<int>());
            QCOMPARE(info.columns.at(1).maxLength, 50);
            // An INTEGER column has no declared length, which is reported as -1 rather than 0.
            QCOMPARE(info.columns.at(2).maxLength, -1);
            QCOMPARE(info.primaryKey, QStringList { QStringLiteral("Id") });
            QCOMPARE(info.autoNumberColumn(), QStringLiteral("Id"));
        }
        // A missing table is an answer, not an error: read() returns a description whose exists()
        // is false.
        QVERIFY(!TableInfo::read(db(), QStringLiteral("tblNone")).exists());
    }

    void schemaChangeIsSeen_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("otherConnection");
        QTest::addColumn<QStringList>("columns");

        const QStringList added { QStringLiteral("ALTER TABLE \"tblItem\" ADD COLUMN \"Extra\" INTEGER") };
        // The new table shares no column with the old one, so any leftover of the old description
        // shows up in the comparison.
        const QStringList replaced { QStringLiteral("DROP TABLE \"tblItem\""),
            QStringLiteral("CREATE TABLE \"tblItem\" (\"Code\" INTEGER PRIMARY KEY)") };
        QTest::newRow("column added") << added << false << QStringList { "Id", "Name", "Qty", "Extra" };
        QTest::newRow("table made again") << replaced << false << QStringList { "Code" };
        // Only SQLite tells a connection that another one changed the schema.
        if (TestDatabase::testDialect() == Dialect::SQLite)
            QTest::newRow("column added by another connection")
                << added << true << QStringList { "Id", "Name", "Qty", "Extra" };
    }

    // A record set opened after the table changed may write its new columns.
    void schemaChangeIsSeen()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, otherConnection);
        QFETCH(QStringList, columns);
        const QString sql = QStringLiteral("SELECT * FROM \"tblItem\"");
        // Opened before the change so that the connection has met the table with its three
        // columns; without this the later reads would have nothing stale to return.
        RecordSet before;
        before.open(db(), sql);
        QCOMPARE(before.fieldCount(), 3);

        std::optional<DbConnection> other;
        if (otherConnection)
            other = m_db->openConnection();
        // The statements run on the second connection when there is one, while all reads stay on
        // db(), which then has to notice a change it did not make.
        for (const QString &statement : std::as_const(statements))
            (other ? *other : db()).exec(statement);

        QCOMPARE(columnNames(TableInfo::read(db(), QStringLiteral("tblItem"))), columns);
        RecordSet after;
        after.open(db(), sql);
        QCOMPARE(after.updateTable(), QStringLiteral("tblItem"));
        QStringList fields;
        for (int c = 0; c < after.fieldCount(); ++c)
            fields.append(after.fieldName(c));
        QCOMPARE(fields, columns);
        // The index is negative in the row where the table is made again without this column; in
        // the other rows the new column must be writable.
        const int extra = after.fieldIndex(QStringLiteral("Extra"));
        QVERIFY(extra < 0 || after.isFieldUpdatable(extra));
    }

    // A table that was asked for before it existed, and one whose creation was
    // rolled back, are asked for again.
    void missingAndRolledBackTablesAreAskedForAgain()
    {
        const QString table = QStringLiteral("tblLater");
        const QString create = QStringLiteral("CREATE TABLE \"tblLater\" (\"Id\" INTEGER PRIMARY KEY)");
        // This first read gives the connection a "does not exist" answer, which the creation below
        // must overturn.
        QVERIFY(!TableInfo::read(db(), table).exists());
        db().exec(create);
        QVERIFY(TableInfo::read(db(), table).exists());

        db().exec(QStringLiteral("DROP TABLE \"tblLater\""));
        // Both dialects roll back CREATE TABLE. The read inside the transaction finds the table,
        // and that answer must not survive the rollback.
        db().beginTransaction();
        db().exec(create);
        QVERIFY(TableInfo::read(db(), table).exists());
        db().rollback();
        QVERIFY(!TableInfo::read(db(), table).exists());

        RecordSet rs;
        try {
            // The query itself is valid, since tblItem exists; only the table named in the last
            // argument is gone, so MissingTable must come from looking up that name.
            rs.open(db(), QStringLiteral("SELECT * FROM \"tblItem\""), {}, table);
            QFAIL("a table taken back by the rollback was found");
        } catch (const DbError &error) {
            QCOMPARE(error.errorClass(), DbErrorClass::MissingTable);
        }
    }
};

QTEST_GUILESS_MAIN(tst_TableInfo)
#include "tst_tableinfo.moc"
