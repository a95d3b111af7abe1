/*
 * Checks how Operator matches a name and password with tblOperator and derives rights from the
 * Authority column. The passwords are hashed once in initTestCase(); init() then builds a fresh
 * database with the same six operators before each test function and each data row, and cleanup()
 * drops it. Tests may therefore change or delete rows freely. Most set the connection, name and
 * password first and then ask valid() or hasAuthority(), which is when the table gets read.
 */
#include "common/KorvelError.h"
#include "common/Operator.h"
#include "platform/crypto/PasswordHash.h"
#include "support/OperatorRow.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Password and authority are QVariants so that a row can be given a null in either. The last name
// is made from the login: "clerk" becomes "clerk the operator".
void addOperator(
    DbConnection &connection, const QString &login, const QVariant &password, const QVariant &authority)
{
    insertOperator(connection, login, password, login + QStringLiteral(" the operator"), authority);
}

} // namespace

class tst_Operator : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    QHash<QString, QString> m_hashes; // hashing is slow on purpose: once per run
    QTemporaryDir m_config; // the settings of this run, not the user's

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first QSettings object, because Qt on Unix takes the user's
        // settings directory from this variable. defaultPasswordIsASetting() checks that it took
        // effect.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        KORVEL_REQUIRE_TEST_DATABASE();
        // A password that init() looks up in m_hashes must be listed here, since value() returns
        // an empty string for a missing key and the row would be stored without a usable hash.
        for (const char *password : { "Secret", "m1", "c1", "n1" })
            m_hashes.insert(QLatin1String(password), PasswordHash::hashPassword(QLatin1String(password)));
    }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
        DbConnection &c = m_db->connection();
        c.exec(QStringLiteral("DELETE FROM \"tblOperator\""));
        addOperator(c, QStringLiteral("Admin"), m_hashes.value(QStringLiteral("Secret")), 255);
        addOperator(c, QStringLiteral("master"), m_hashes.value(QStringLiteral("m1")), 170);
        addOperator(c, QStringLiteral("clerk"), m_hashes.value(QStringLiteral("c1")), 85);
        addOperator(
            c, QStringLiteral("oldtimer"), QStringLiteral("Tulip"), 255); // clear text of an older database
        // A QVariant made from a type alone is null, which differs from an empty string here and
        // from 0 in the next row.
        addOperator(c, QStringLiteral("nopass"), QVariant(QMetaType::fromType<QString>()), 255);
        addOperator(c, QStringLiteral("noauth"), m_hashes.value(QStringLiteral("n1")),
            QVariant(QMetaType::fromType<int>()));
    }
    void cleanup()
    {
        // Reverse order of init(): the database was built on this home directory.
        m_db.reset();
        m_home.reset();
    }

    // Names and passwords match without regard to case, and the hashed and the clear text rows
    // must behave alike: "sECRET" fits the hash of "Secret" just as "tULIP" fits the stored
    // "Tulip".
    void valid_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("hashed, as typed") << "Admin"
                                          << "Secret" << true;
        QTest::newRow("hashed, other case") << "ADMIN"
                                            << "sECRET" << true;
        QTest::newRow("hashed, wrong") << "Admin"
                                       << "Secret1" << false;
        QTest::newRow("clear text, as stored") << "oldtimer"
                                               << "Tulip" << true;
        QTest::newRow("clear text, other case") << "OLDTIMER"
                                                << "tULIP" << true;
        QTest::newRow("clear text, wrong") << "oldtimer"
                                           << "Tulips" << false;
        // This is how an encoded Argon2id hash begins; typed as a password it has to fail like
        // other wrong text.
        QTest::newRow("the hash typed as password") << "Admin"
                                                    << "$argon2id$" << false;
        QTest::newRow("unknown name") << "nobody"
                                      << "Secret" << false;
        QTest::newRow("empty name") << ""
                                    << "" << false;
        // A missing password must not equal an empty typed one.
        QTest::newRow("row without password") << "nopass"
                                              << "" << false;
        // Pasted between quotes in a query, this name would make the condition true for every row,
        // and "Secret" would then fit Admin. It has to be treated as an unknown name instead.
        QTest::newRow("quote in the name") << "x' OR '1'='1"
                                           << "Secret" << false;
    }
    void valid()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, valid);
        ScriptedMessageBoxService boxes;
        Operator op;
        op.setConnection(m_db->connection());
        op.setLoginName(login);
        op.setPassword(password);
        QCOMPARE(op.valid(), valid);
        // The name comes back as it was typed, even after a failed login: "ADMIN" is not replaced
        // by the stored "Admin".
        QCOMPARE(op.userName(), login);
        // A refused login is an ordinary result and shows no message box.
        QVERIFY(boxes.requests().isEmpty());
    }

    void hasAuthority_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        // The position in the list is the kind passed to hasAuthority(). Kind 5 is false in each
        // row, even for 255, and so marks the upper end of the range as -1 marks the lower.
        QTest::addColumn<QList<bool>>("kinds"); // kinds 0 to 5
        QTest::newRow("administrator") << "Admin"
                                       << "secret" << QList<bool> { true, true, true, true, true, false };
        QTest::newRow("master") << "master"
                                << "M1" << QList<bool> { false, true, true, false, false, false };
        QTest::newRow("operator") << "clerk"
                                  << "c1" << QList<bool> { false, false, false, false, false, false };
        // The password fits, but a null authority grants nothing.
        QTest::newRow("no authority value")
            << "noauth"
            << "n1" << QList<bool> { false, false, false, false, false, false };
        // Rights depend on the password too: the Admin row holds 255, yet "x" yields none of them.
        QTest::newRow("wrong password") << "Admin"
                                        << "x" << QList<bool> { false, false, false, false, false, false };
    }
    void hasAuthority()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QList<bool>, kinds);
        Operator op;
        op.setConnection(m_db->connection());
        op.setLoginName(login);
        op.setPassword(password);
        for (int kind = 0; kind < kinds.size(); ++kind)
            QVERIFY2(op.hasAuthority(kind) == kinds.at(kind), qPrintable(QString::number(kind)));
        QVERIFY(!op.hasAuthority(-1));
    }

    // One Operator object is kept while a second connection alters its row. Each check must
    // reflect the table as it is now, so an earlier result may not be reused.
    void changesElsewhereTakeEffectAtOnce()
    {
        Operator op;
        op.setConnection(m_db->connection());
        op.setLoginName(QStringLiteral("admin"));
        op.setPassword(QStringLiteral("secret"));
        QVERIFY(op.hasAuthority(Operator::OperatorMaintenance));

        DbConnection other = m_db->openConnection();
        other.exec(
            QStringLiteral("UPDATE \"tblOperator\" SET \"Authority\" = 170 WHERE \"LoginName\" = 'Admin'"));
        // Going from 255 to 170 takes away operator maintenance but leaves the dealer access code.
        QVERIFY(!op.hasAuthority(Operator::OperatorMaintenance));
        QVERIFY(op.hasAuthority(Operator::DealerAccessCode));

        other.exec(
            QStringLiteral("UPDATE \"tblOperator\" SET \"Password\" = ? WHERE \"LoginName\" = 'Admin'"),
            { PasswordHash::hashPassword(QStringLiteral("new")) });
        // op still holds "secret", which no longer fits the new hash; the rights go with it until
        // the new password is set.
        QVERIFY(!op.valid());
        QVERIFY(!op.hasAuthority(Operator::DealerAccessCode));
        op.setPassword(QStringLiteral("NEW"));
        QVERIFY(op.valid());

        other.exec(QStringLiteral("DELETE FROM \"tblOperator\" WHERE \"LoginName\" = 'Admin'"));
        QVERIFY(!op.hasAuthority(Operator::DealerAccessCode));
    }

    // setStoredPassword() takes the content of the Password column instead of a typed password,
    // and it is compared character by character.
    void storedPasswordComparesExactly()
    {
        const QString stored
            = m_db->connection()
                  .scalar(QStringLiteral(
                      "SELECT \"Password\" FROM \"tblOperator\" WHERE \"LoginName\" = 'master'"))
                  .toString();
        Operator op;
        op.setConnection(m_db->connection());
        op.setLoginName(QStringLiteral("master"));
        op.setStoredPassword(stored);
        QVERIFY(op.valid());
        QVERIFY(op.hasAuthority(Operator::DownloaderAccessCode));
        m_db->connection().exec(
            QStringLiteral("UPDATE \"tblOperator\" SET \"Password\" = ? WHERE \"LoginName\" = 'master'"),
            { PasswordHash::hashPassword(QStringLiteral("m1")) }); // same password, new salt
        // The password is still "m1", but the new salt gives another hash text, so the value read
        // earlier no longer matches.
        QVERIFY(!op.valid());

        Operator legacy;
        legacy.setConnection(m_db->connection());
        legacy.setLoginName(QStringLiteral("oldtimer"));
        legacy.setStoredPassword(QStringLiteral("TULIP"));
        QVERIFY(!legacy.valid()); // exact, not without regard to case
        legacy.setStoredPassword(QStringLiteral("Tulip"));
        QVERIFY(legacy.valid());
    }

    void connectionIsFixedOnceRead()
    {
        Operator op;
        op.setConnection(m_db->connection());
        op.setConnection(m_db->connection()); // before the read: allowed
        op.setLoginName(QStringLiteral("clerk"));
        op.setPassword(QStringLiteral("c1"));
        // This check reads the table; from here on both connection setters must throw.
        QVERIFY(op.valid());
        try {
            op.setConnection(m_db->openConnection());
            // Records a failure if nothing was thrown; without it the test would pass silently.
            QFAIL("expected error 230");
        } catch (const KorvelError &error) {
            QCOMPARE(error.number(), 230);
            QCOMPARE(
                error.text(), QStringLiteral("Connection property is read only after recordset is openned."));
        }
        try {
            op.setConnectionString(QStringLiteral("FILE NAME=") + m_db->udlPath());
            QFAIL("expected error 230");
        } catch (const KorvelError &error) {
            QCOMPARE(error.number(), 230);
            QCOMPARE(error.text(),
                QStringLiteral("ConnectionString property is read only after recordset is openned."));
        }
    }

    // No connection is handed over: the first check has to open one from the data link file named
    // in the string.
    void opensItsOwnConnectionFromTheDataLink()
    {
        Operator op;
        op.setConnectionString(QStringLiteral("FILE NAME=") + m_db->udlPath());
        op.setLoginName(QStringLiteral("Admin"));
        op.setPassword(QStringLiteral("Secret"));
        QVERIFY(op.hasAuthority(Operator::ConfigurationAndMaintenance));
        QVERIFY(op.connection().isOpen());
    }

    // The same failure is reported in two ways: valid() shows it in a message box and returns
    // false, while createRecordSet() throws it to the caller.
    void unreadableTableShowsError231()
    {
        TestHome home;
        TestDatabase empty(home, TestDatabase::Content::Empty);
        ScriptedMessageBoxService boxes;
        Operator op;
        op.setConnection(empty.connection());
        op.setLoginName(QStringLiteral("Admin"));
        op.setPassword(QStringLiteral("Secret"));
        QVERIFY(!op.valid());
        QCOMPARE(
            boxes.texts(), QStringList { QStringLiteral("Error # 231:  Error openning operator table.") });
        QVERIFY_THROWS_EXCEPTION(KorvelError, op.createRecordSet());
    }

    void defaultPasswordIsASetting()
    {
        QSettings settings(QStringLiteral("Orv"), QStringLiteral("KorvelDL"));
        // Comes before the first change, so that a wrong path stops the test before the user's own
        // settings are touched.
        QVERIFY(settings.fileName().startsWith(m_config.path()));
        settings.remove(QStringLiteral("DefaultPassword"));
        settings.sync();
        // The built-in value applies while the key is absent. Once "Sunflower" is stored, the next
        // call must return it, so the setting is not remembered between calls.
        QCOMPARE(Operator::defaultPassword(), QStringLiteral("tulipmaw"));
        settings.setValue(QStringLiteral("DefaultPassword"), QStringLiteral("Sunflower"));
        settings.sync();
        QCOMPARE(Operator::defaultPassword(), QStringLiteral("Sunflower"));
        settings.remove(QStringLiteral("DefaultPassword"));
    }

    void missingDataLinkIsShownAsTheDatabaseError()
    {
        ScriptedMessageBoxService boxes;
        Operator op;
        op.setConnectionString(
            QStringLiteral("FILE NAME=") + m_home->filePath(QStringLiteral("missing.udl")));
        // Unlike the missing table, which gives 231, a failure to connect is shown under the
        // database error's own number, and in a single box.
        QVERIFY(!op.valid());
        QCOMPARE(boxes.messageBoxes().size(), 1);
        QVERIFY(boxes.last().text.startsWith(QLatin1String("Error # -246267:  ")));
    }
};

QTEST_MAIN(tst_Operator)
#include "tst_Operator.moc"
