/*
 * Runs LoginLoop::run() against real frmLogin dialogs and checks its result, the number of dialogs
 * and the message boxes shown. run() blocks in modal dialogs, so a LoginPlayer with a timer must
 * exist before the call and answers from inside the dialogs' event loop. Each data row lists the
 * entries to play and the boxes expected in order. The three operators are stored once and shared
 * by the rows.
 */
#include "common/KorvelError.h"
#include "common/LoginLoop.h"
#include "common/frmLogin.h"
#include "platform/crypto/PasswordHash.h"
#include "support/OperatorRow.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace
{

// The number and text of the KorvelError passed to run() in rounds() must match this, including
// the two blanks after the colon.
const QString Refusal = QStringLiteral("Error # 271:  You do not have the necessary authority.");
const QString AbortPrompt = QStringLiteral("Do you wish to abort login process?");

// Answers each login dialog that comes up with the next entry: "name:password",
// or "cancel" (answered Yes by the scripted message boxes).
class LoginPlayer : public QObject
{
public:
    explicit LoginPlayer(QStringList entries)
        : m_entries(std::move(entries))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<frmLogin *>(QApplication::activeModalWidget());
            // A dialog stays the active modal widget for several ticks; without the m_last test
            // one dialog would use up several entries.
            if (!dialog || dialog == m_last || m_entries.isEmpty())
                return;
            m_last = dialog;
            ++m_dialogs;
            const QString entry = m_entries.takeFirst();
            if (entry == QLatin1String("cancel")) {
                dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                return;
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(entry.section(u':', 0, 0));
            // Takes everything after the first colon, so a password may itself contain colons:
            // "a:b:c" gives the name "a" and the password "b:c".
            dialog->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(entry.section(u':', 1));
            dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        m_poll.start(10);
    }
    int dialogs() const { return m_dialogs; }

private:
    QStringList m_entries;
    QTimer m_poll;
    // A QPointer turns null when the dialog is destroyed, so a later dialog at the same address
    // still counts as new.
    QPointer<frmLogin> m_last;
    int m_dialogs = 0;
};

} // namespace

// The login of the programs that only an administrator may configure.
class tst_LoginLoop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        m_home = std::make_unique<TestHome>();
        m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
        m_db->connection().exec(QStringLiteral("DELETE FROM \"tblOperator\""));
        const QList<std::tuple<QString, QString, int>> operators = {
            { QStringLiteral("boss"), QStringLiteral("Secret"), 255 },
            { QStringLiteral("chief"), QStringLiteral("Master1"), 170 },
            { QStringLiteral("clerk"), QStringLiteral("Clerk1"), 85 },
        };
        for (const auto &[name, password, authority] : operators)
            insertOperator(m_db->connection(), name, PasswordHash::hashPassword(password), name, authority);
    }
    void cleanupTestCase()
    {
        // The database was built on the home directory, so it is released first.
        m_db.reset();
        m_home.reset();
    }

    void rounds_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("administrator") << QStringList { "boss:secret" } << true << QStringList {};
        QTest::newRow("operator, then administrator")
            << QStringList { "clerk:Clerk1", "BOSS:Secret" } << true << QStringList { Refusal };
        // The right password is not enough: 170 is refused with error 271, a second dialog comes
        // up, and cancelling that one asks AbortPrompt and ends with false.
        QTest::newRow("master, then cancel")
            << QStringList { "chief:Master1", "cancel" } << false << QStringList { Refusal, AbortPrompt };
        QTest::newRow("cancel") << QStringList { "cancel" } << false << QStringList { AbortPrompt };
    }
    void rounds()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, loggedIn);
        QFETCH(QStringList, boxes);
        ScriptedMessageBoxService scripted;
        LoginPlayer player(entries);
        QCOMPARE(LoginLoop::run(nullptr, m_db->connection(),
                     KorvelError(271, QStringLiteral("You do not have the necessary authority."))),
            loggedIn);
        // Equal counts show that no entry was left over, for example that a refusal did bring up
        // another dialog.
        QCOMPARE(player.dialogs(), entries.size());
        QCOMPARE(scripted.texts(), boxes);
        // value(0) gives an empty string for an empty list, so rows without boxes skip the icon
        // check.
        if (boxes.value(0) == Refusal)
            QCOMPARE(scripted.messageBoxes().first().icon(), MessageBoxService::Exclamation);
    }

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
};

QTEST_MAIN(tst_LoginLoop)
#include "tst_LoginLoop.moc"
