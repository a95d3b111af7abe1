/*
 * Drives the port configuration dialog through its widgets against a running server and checks its
 * two string helpers with data rows. One fixture and one OPC client connection are shared by all
 * tests, and init puts com1 and com2 back to known settings before each. A server test opens the
 * dialog on the shared client, edits fields, clicks a button and then reads the settings through
 * the fixture, not from the dialog. Message boxes go to a scripted service whose texts the test
 * compares. Server state outlives a test, so whatever init does not reset, such as a running call
 * or an extra group, the test itself has to clear.
 */
#include "MonitorFixture.h"
#include "e2e/E2eJobs.h"
#include "monitor/KolvatServer.h"
#include "monitor/frmAddDeletePort.h"
#include "monitor/frmPortConfig.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCServer.h"
#include "support/ScriptedMessageBoxService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace E2eJobs;

// The port configuration dialog: reading a settings string, and every
// port's settings read from and written to the real server.
class tst_frmPortConfig : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared here, apart from the four names it reserves
    // for setup and cleanup. A slot ending in _data fills the rows for the test of the same name.
    void getSettingValue_data();
    void getSettingValue();
    void settingsMatch_data();
    void settingsMatch();
    void initTestCase();
    void cleanupTestCase();
    void init();
    void loadShowsEveryPortsSettings();
    void configuresCom3();
    void editsAreKeptOnEveryChangeOfPort();
    void rateOutsideTheListIsKept();
    void semicolonIsRefused_data();
    void semicolonIsRefused();
    void cancelWritesNothing();
    void portInACallGives291();
    void failedLoadGives280();

private:
    QString settingsOf(const QString &port);
    QString valueOf(const QString &port, const QString &key);
    // Members are destroyed in reverse order, so the client connection goes before the fixture it
    // was connected through, just as in cleanupTestCase.
    std::unique_ptr<MonitorFixture> m_fixture;
    std::unique_ptr<OpcClient::OPCServer> m_client;
};

namespace
{

// Settings in the form the server answers with: a blank after each ";" and blanks around "=". The
// initialization string holds "=" itself, and the dial strings hold commas, so a parser may split
// pairs only at ";" and a key from its value only at the first "=".
const QString answer = QStringLiteral("Communications port = com1; Incoming Phone Number = 555 0100; "
                                      "Initialization String = AT&F&D2S7=150S0=0%C0; "
                                      "Dial Prefix = 9,; Dial Suffix = ,@#999; Answer String = ATA; DTE to "
                                      "DCE baud rate = 19200; Data Bits = 8; "
                                      "Parity = None; Stop Bits = 1");

// The three finders look a widget up by object name and type. findChild gives null if either
// differs, so the names passed must be exactly those set in the dialog.
QLineEdit *field(QWidget &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

QComboBox *combo(QWidget &dialog, const char *name)
{
    return dialog.findChild<QComboBox *>(QLatin1String(name));
}

QPushButton *button(QWidget &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

void tst_frmPortConfig::getSettingValue_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("port") << answer << QStringLiteral("Communications port") << QStringLiteral("com1");
    // Only the first "=" separates: after "Initialization String" the value keeps both later ones,
    // as in "S7=150S0=0".
    QTest::newRow("an = inside the value")
        << answer << QStringLiteral("Initialization String") << QStringLiteral("AT&F&D2S7=150S0=0%C0");
    QTest::newRow("blanks around") << answer << QStringLiteral("Dial Prefix") << QStringLiteral("9,");
    // QCOMPARE treats a null and an empty QString as equal. An empty value, a missing key and a
    // pair without "=" therefore share one expected result.
    QTest::newRow("empty value") << QStringLiteral("Dial Prefix = ; Dial Suffix = x")
                                 << QStringLiteral("Dial Prefix") << QString();
    QTest::newRow("the last pair") << answer << QStringLiteral("Stop Bits") << QStringLiteral("1");
    QTest::newRow("key case counts") << answer << QStringLiteral("dial prefix") << QString();
    QTest::newRow("missing key") << answer << QStringLiteral("Modem") << QString();
    // A pair without "=" yields nothing; the search must not run on past the ";" and return the
    // "1" that belongs to the next key.
    QTest::newRow("no =") << QStringLiteral("Dial Prefix;Dial Suffix = 1") << QStringLiteral("Dial Prefix")
                          << QString();
    // The dialog's own written form has no blank after ";", and the key must still be found there.
    QTest::newRow("set string of the dialog")
        << QStringLiteral("Communications port = com2;Answer String = ATS0=1")
        << QStringLiteral("Answer String") << QStringLiteral("ATS0=1");
    QTest::newRow("first occurrence") << QStringLiteral("Answer String = 1; Answer String = 2")
                                      << QStringLiteral("Answer String") << QStringLiteral("1");
}

void tst_frmPortConfig::getSettingValue()
{
    QFETCH(QString, settings);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(frmPortConfig::getSettingValue(settings, key), value);
}

void tst_frmPortConfig::settingsMatch_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("matches");
    // Written without blanks after ";" and without the data bits, parity and stop bits that the
    // answer carries. It still has to match, so the comparison goes by the values of certain keys
    // and not by the whole text.
    const QString same = QStringLiteral(
        "Communications port = com1;Initialization String = AT&F&D2S7=150S0=0%C0;"
        "Dial Prefix = 9,;Dial Suffix = ,@#999;Answer String = ATA;DTE to DCE baud rate = 19200");
    QTest::newRow("same values") << same << true;
    QTest::newRow("another rate") << QString(same).replace(QStringLiteral("19200"), QStringLiteral("115200"))
                                  << false;
    // Values are compared with their case: "ata" differs from "ATA".
    QTest::newRow("another answer string")
        << QString(same).replace(QStringLiteral("ATA"), QStringLiteral("ata")) << false;
    // The answer has "9," as its dial prefix, so leaving the key out of the written text counts as
    // a difference.
    QTest::newRow("a key missing") << QString(same).remove(QStringLiteral(";Dial Prefix = 9,")) << false;
    // The answer holds another incoming number than "1", and the result is still a match.
    QTest::newRow("the incoming number is not compared")
        << same + QStringLiteral(";Incoming Phone Number = 1") << true;
}

void tst_frmPortConfig::settingsMatch()
{
    QFETCH(QString, written);
    QFETCH(bool, matches);
    QCOMPARE(frmPortConfig::settingsMatch(written, answer), matches);
}

// The order matters: the server has to be started before the client can connect to it. QVERIFY2
// leaves the function at the first failure, so later steps do not run on a half-built fixture.
void tst_frmPortConfig::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_fixture = std::make_unique<MonitorFixture>(3);
    QVERIFY2(m_fixture->start(2), qPrintable(m_fixture->errorString()));
    m_client = std::make_unique<OpcClient::OPCServer>();
    QVERIFY2(m_fixture->connect(*m_client), qPrintable(m_fixture->errorString()));
}

void tst_frmPortConfig::cleanupTestCase()
{
    // The client lets go of its connection while the fixture still exists. Both resets do nothing
    // on a null pointer, so this also works after a setup that stopped early.
    m_client.reset();
    m_fixture.reset();
}

// Every test starts from com1 and com2 with known settings.
void tst_frmPortConfig::init()
{
    if (!m_fixture)
        return;
    // arg replaces both "%1" marks, giving com1 with ATA1 and com2 with ATA2; the different answer
    // strings let a test tell whose settings are showing. The "%C0" stays as it is, because a
    // place marker needs a digit after the "%".
    for (const int n : { 1, 2 }) {
        QVERIFY(m_fixture->writeItems({ KolvatServer::PortSettingsItem },
            { QStringLiteral(
                "Communications port = com%1;Initialization String=AT&F&D2S7=150S0=0%C0;Dial Prefix=;"
                "Dial Suffix=;Answer String=ATA%1;DTE to DCE baud rate=19200")
                    .arg(n) }));
    }
    // configuresCom3 adds com3 and leaves it there. It is deleted here, since the other tests
    // count on exactly two ports.
    if (m_fixture->ports().contains(QStringLiteral("com3")))
        QVERIFY(m_fixture->writeItems(
            { KolvatServer::PortSettingsItem }, { frmAddDeletePort::deleteCommand(QStringLiteral("com3")) }));
    QCOMPARE(m_fixture->ports(), (QStringList { QStringLiteral("com1"), QStringLiteral("com2") }));
}

// Writing the select command makes the item answer for that port, and the read that follows
// returns its settings. Nothing may select another port between the two steps. A failed write
// gives an empty string.
QString tst_frmPortConfig::settingsOf(const QString &port)
{
    if (!m_fixture->writeItems({ KolvatServer::PortSettingsItem }, { frmPortConfig::selectCommand(port) }))
        return {};
    return m_fixture->readItem(KolvatServer::PortSettingsItem).toString();
}

// Each call selects the port and reads from the server again, so the value is the current one and
// not a copy from an earlier read.
QString tst_frmPortConfig::valueOf(const QString &port, const QString &key)
{
    return frmPortConfig::getSettingValue(settingsOf(port), key);
}

void tst_frmPortConfig::loadShowsEveryPortsSettings()
{
    ScriptedMessageBoxService boxes;
    // Only the two dial settings are named here. The others keep what init wrote, which is why
    // com2 still shows ATA2 further down.
    QVERIFY(m_fixture->writeItems({ KolvatServer::PortSettingsItem },
        { QStringLiteral("Communications port = com2;Dial Prefix=9,;Dial Suffix=,@#999") }));
    frmPortConfig dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    // The box texts are joined into the failure message, so an unexpected error from load can be
    // read in the test log.
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Port Configuration"));
    QComboBox *ports = combo(dialog, "cmbPort");
    QComboBox *rate = combo(dialog, "cmbRate");
    QCOMPARE(ports->count(), 2);
    QCOMPARE(ports->itemText(0), QStringLiteral("com1"));
    QCOMPARE(ports->itemText(1), QStringLiteral("com2"));
    QCOMPARE(rate->count(), 2);
    QCOMPARE(rate->itemText(0), QStringLiteral("19200"));
    QCOMPARE(rate->itemText(1), QStringLiteral("115200"));
    QCOMPARE(ports->currentIndex(), 0);
    QCOMPARE(field(dialog, "txtInitString")->text(), QStringLiteral("AT&F&D2S7=150S0=0%C0"));
    QCOMPARE(field(dialog, "txtAnswerString")->text(), QStringLiteral("ATA1"));
    QCOMPARE(rate->currentText(), QStringLiteral("19200"));
    // The blank after ";" shows that the dialog holds the text as the server answered it: init
    // wrote the same setting without that blank.
    QVERIFY(dialog.settingsText(0)->startsWith(QLatin1String("Communications port = com1; ")));

    ports->setCurrentIndex(1);
    QCOMPARE(field(dialog, "txtDialPrefix")->text(), QStringLiteral("9,"));
    QCOMPARE(field(dialog, "txtDialSuffix")->text(), QStringLiteral(",@#999"));
    QCOMPARE(field(dialog, "txtAnswerString")->text(), QStringLiteral("ATA2"));
    // The group lives as long as the dialog.
    QCOMPARE(m_client->opcGroups()->count(), 1);
    // Closing is enough to remove the group; the dialog object itself still exists when the count
    // is taken.
    dialog.reject();
    QCOMPARE(m_client->opcGroups()->count(), 0);

    // The picture is taken only when the variable names a folder. It comes last, so showing the
    // window again cannot disturb the checks above.
    const QString shot = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (!shot.isEmpty()) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(shot + QStringLiteral("/frmPortConfig.png"));
    }
}

void tst_frmPortConfig::configuresCom3()
{
    ScriptedMessageBoxService boxes;
    QVERIFY(m_fixture->writeItems(
        { KolvatServer::PortSettingsItem }, { frmAddDeletePort::addCommand(QStringLiteral("com3")) }));
    // Read before the dialog loads, as the reference for the check that saving com3 leaves com1
    // unchanged.
    const QString com1Before = settingsOf(QStringLiteral("com1"));
    frmPortConfig dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    QComboBox *ports = combo(dialog, "cmbPort");
    QCOMPARE(ports->count(), 3);
    ports->setCurrentIndex(2);
    // These are the server's settings for a newly added port. They cannot come from init, whose
    // initialization string begins with "AT" and whose dial suffix is empty.
    QCOMPARE(field(dialog, "txtInitString")->text(), QStringLiteral("&F&D2S7=150S0=0%C0"));
    QCOMPARE(field(dialog, "txtDialSuffix")->text(), QStringLiteral(",@#999"));
    // The new value has both a blank and an "=" inside, and both must survive the write and the
    // read.
    field(dialog, "txtInitString")->setText(QStringLiteral("ATZ S7=60"));
    field(dialog, "txtDialPrefix")->setText(QStringLiteral("9,"));
    // Cleared on purpose: an empty field has to overwrite ",@#999" on the server and not be
    // skipped as having nothing to write.
    field(dialog, "txtDialSuffix")->clear();
    field(dialog, "txtAnswerString")->setText(QStringLiteral("ATS0=1"));
    // Entry 1 of the rate list is 115200, the value expected back below.
    combo(dialog, "cmbRate")->setCurrentIndex(1);
    button(dialog, "cmdOk")->click();
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QString com3 = settingsOf(QStringLiteral("com3"));
    QCOMPARE(frmPortConfig::getSettingValue(com3, QStringLiteral("Initialization String")),
        QStringLiteral("ATZ S7=60"));
    QCOMPARE(frmPortConfig::getSettingValue(com3, QStringLiteral("Dial Prefix")), QStringLiteral("9,"));
    QCOMPARE(frmPortConfig::getSettingValue(com3, QStringLiteral("Dial Suffix")), QString());
    QCOMPARE(frmPortConfig::getSettingValue(com3, QStringLiteral("Answer String")), QStringLiteral("ATS0=1"));
    QCOMPARE(frmPortConfig::getSettingValue(com3, QStringLiteral("DTE to DCE baud rate")),
        QStringLiteral("115200"));
    // A port never shown is written back with its own settings.
    QCOMPARE(settingsOf(QStringLiteral("com1")), com1Before);
    QCOMPARE(m_client->opcGroups()->count(), 0);
}

void tst_frmPortConfig::editsAreKeptOnEveryChangeOfPort()
{
    ScriptedMessageBoxService boxes;
    frmPortConfig dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    // The window is shown here because the port is changed with key events, and a hidden window
    // cannot give the port box the keyboard focus.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QComboBox *ports = combo(dialog, "cmbPort");
    field(dialog, "txtAnswerString")->setText(QStringLiteral("ATS0=2"));
    // With the arrow keys, without opening the list.
    ports->setFocus();
    QTest::keyClick(ports, Qt::Key_Down);
    QCOMPARE(ports->currentIndex(), 1);
    QCOMPARE(field(dialog, "txtAnswerString")->text(), QStringLiteral("ATA2"));
    field(dialog, "txtDialPrefix")->setText(QStringLiteral("8,"));
    // Going back must bring up the text typed for com1, not the ATA1 loaded from the server, and
    // the "8," typed for com2 must not appear in com1's prefix.
    QTest::keyClick(ports, Qt::Key_Up);
    QCOMPARE(field(dialog, "txtAnswerString")->text(), QStringLiteral("ATS0=2"));
    QCOMPARE(field(dialog, "txtDialPrefix")->text(), QString());
    button(dialog, "cmdOk")->click();
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    // One click on Ok writes the edits of both ports. The answer string of com2 was never touched
    // and must not pick up the one typed for com1.
    QCOMPARE(valueOf(QStringLiteral("com1"), QStringLiteral("Answer String")), QStringLiteral("ATS0=2"));
    QCOMPARE(valueOf(QStringLiteral("com2"), QStringLiteral("Dial Prefix")), QStringLiteral("8,"));
    QCOMPARE(valueOf(QStringLiteral("com2"), QStringLiteral("Answer String")), QStringLiteral("ATA2"));
}

void tst_frmPortConfig::rateOutsideTheListIsKept()
{
    ScriptedMessageBoxService boxes;
    // 9600 is neither of the two rates in the list, 19200 and 115200.
    QVERIFY(m_fixture->writeItems({ KolvatServer::PortSettingsItem },
        { QStringLiteral("Communications port = com2;DTE to DCE baud rate=9600") }));
    frmPortConfig dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    QComboBox *ports = combo(dialog, "cmbPort");
    QComboBox *rate = combo(dialog, "cmbRate");
    QCOMPARE(rate->currentText(), QStringLiteral("19200"));
    ports->setCurrentIndex(1);
    // Not one of the list: no entry is chosen, and the port's own rate shows.
    QCOMPARE(rate->currentIndex(), -1);
    QCOMPARE(rate->placeholderText(), QStringLiteral("9600"));
    field(dialog, "txtAnswerString")->setText(QStringLiteral("ATS0=3"));
    // Leaving com2 stores its fields while no rate is chosen. The box must then find 19200 again
    // for com1, and the missing choice must not replace com2's 9600.
    ports->setCurrentIndex(0);
    QCOMPARE(rate->currentText(), QStringLiteral("19200"));
    button(dialog, "cmdOk")->click();
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    // Editing another setting of the port writes it back, and its unlisted rate has to go along
    // unchanged.
    QCOMPARE(valueOf(QStringLiteral("com2"), QStringLiteral("DTE to DCE baud rate")), QStringLiteral("9600"));
    QCOMPARE(valueOf(QStringLiteral("com2"), QStringLiteral("Answer String")), QStringLiteral("ATS0=3"));
    QCOMPARE(
        valueOf(QStringLiteral("com1"), QStringLiteral("DTE to DCE baud rate")), QStringLiteral("19200"));
}

void tst_frmPortConfig::semicolonIsRefused_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changePort"); // else "Ok"
    // The label put in for %1 is the name of the setting, so each row expects the message to name
    // its own field.
    const QString text
        = QStringLiteral("The %1 may not contain \";\": the server separates the settings with it.");
    QTest::newRow("initialization string, Ok")
        << QStringLiteral("txtInitString") << text.arg(QStringLiteral("Initialization String")) << false;
    QTest::newRow("dial prefix, Ok") << QStringLiteral("txtDialPrefix")
                                     << text.arg(QStringLiteral("Dial Prefix")) << false;
    QTest::newRow("dial suffix, Ok") << QStringLiteral("txtDialSuffix")
                                     << text.arg(QStringLiteral("Dial Suffix")) << false;
    QTest::newRow("answer string, Ok")
        << QStringLiteral("txtAnswerString") << text.arg(QStringLiteral("Answer String")) << false;
    // Leaving a port checks its fields as well as Ok does. One field is enough to cover this
    // second way in.
    QTest::newRow("answer string, another port")
        << QStringLiteral("txtAnswerString") << text.arg(QStringLiteral("Answer String")) << true;
}

// A ";" would end the value and start another setting: "delete" there would
// delete the port. It is refused before anything is written.
void tst_frmPortConfig::semicolonIsRefused()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, message);
    QFETCH(bool, changePort);
    ScriptedMessageBoxService boxes;
    const QString before = settingsOf(QStringLiteral("com1"));
    frmPortConfig dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    auto *edit = dialog.findChild<QLineEdit *>(fieldName);
    edit->setText(QStringLiteral("AT;Delete"));
    if (changePort) {
        combo(dialog, "cmbPort")->setCurrentIndex(1);
        // The port shown stays, with the text as typed.
        QCOMPARE(combo(dialog, "cmbPort")->currentIndex(), 0);
    } else {
        button(dialog, "cmdOk")->click();
        // A QDialog that was never closed has the result Rejected, so this shows that the click
        // did not accept it.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // Exactly one message is expected. In the row that changes the port, setting the box back to
    // com1 must not start the check a second time.
    QCOMPARE(boxes.texts(), QStringList { message });
    QCOMPARE(boxes.last().title, QStringLiteral("Port Configuration"));
    QCOMPARE(edit->text(), QStringLiteral("AT;Delete"));
    QVERIFY(button(dialog, "cmdOk")->isEnabled());
    QVERIFY(edit->isEnabled());
    // Two ports remain, so the "Delete" after the ";" never reached the server as a command.
    QCOMPARE(m_fixture->ports().size(), 2);
    QCOMPARE(settingsOf(QStringLiteral("com1")), before);

    // Taken out again, the edit goes through.
    edit->setText(QStringLiteral("AT"));
    button(dialog, "cmdOk")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The list of texts keeps growing during a test, so a size still at 1 means that the second
    // click raised no new message.
    QCOMPARE(boxes.texts().size(), 1);
    // The key to read back follows from the widget under test: in the "dial suffix, Ok" row edit
    // is txtDialSuffix, so "Dial Suffix" is read. The answer string is what remains when the other
    // three do not match.
    QCOMPARE(valueOf(QStringLiteral("com1"),
                 edit == field(dialog, "txtInitString")       ? QStringLiteral("Initialization String")
                     : edit == field(dialog, "txtDialPrefix") ? QStringLiteral("Dial Prefix")
                     : edit == field(dialog, "txtDialSuffix") ? QStringLiteral("Dial Suffix")
                                                              : QStringLiteral("Answer String")),
        QStringLiteral("AT"));
}

void tst_frmPortConfig::cancelWritesNothing()
{
    ScriptedMessageBoxService boxes;
    const QString com1 = settingsOf(QStringLiteral("com1"));
    const QString com2 = settingsOf(QStringLiteral("com2"));
    frmPortConfig dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    field(dialog, "txtInitString")->setText(QStringLiteral("ATZ"));
    // Changing the port keeps the edit made for com1, so when Cancel is clicked both ports have
    // unsaved text.
    combo(dialog, "cmbPort")->setCurrentIndex(1);
    field(dialog, "txtInitString")->setText(QStringLiteral("ATZ"));
    button(dialog, "cmdCancel")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(settingsOf(QStringLiteral("com1")), com1);
    QCOMPARE(settingsOf(QStringLiteral("com2")), com2);
    QCOMPARE(m_client->opcGroups()->count(), 0);
    QVERIFY(boxes.texts().isEmpty());
}

// Saves both ports while one of them is in a call: the busy one is reported and keeps its
// settings, the idle one is written.
void tst_frmPortConfig::portInACallGives291()
{
    ScriptedMessageBoxService boxes;
    DbConnection &db = m_fixture->db();
    const QString account = QStringLiteral("00009001");
    const qint32 id = createFilled(db, account);
    PanelFarm::Panel panel;
    panel.lineSpeed = 9600;
    // The scheduler takes any idle port: both panels answer.
    for (const int port : { 1, 2 }) {
        m_fixture->panels().setPanel(port, panel);
        m_fixture->panels().panel(port).setMemory(countsOf(db, id));
        m_fixture->panels().fill(port, 5);
    }
    insertDueJob(db, id, Direction::Upload);
    QString busy;
    // Polls for up to a minute until a port reports an outgoing call. Only then is it known which
    // port the job went to, and the expected texts below are built from that.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QString &port : { QStringLiteral("com1"), QStringLiteral("com2") }) {
                if (m_fixture->readItem(KolvatServer::portItemId(port, QStringLiteral("Call_Direction")))
                        .toString()
                    == QLatin1String("Out"))
                    busy = port;
            }
            return !busy.isEmpty();
        },
        60000));
    const QString idle = busy == QLatin1String("com1") ? QStringLiteral("com2") : QStringLiteral("com1");

    frmPortConfig dialog;
    dialog.setCommunicationsServer(m_client.get());
    dialog.load();
    QComboBox *ports = combo(dialog, "cmbPort");
    // Both ports are edited, so Ok has something to write for each, whichever of them is busy.
    for (int i = 0; i < ports->count(); ++i) {
        ports->setCurrentIndex(i);
        field(dialog, "txtAnswerString")->setText(QStringLiteral("ATS0=4"));
    }
    button(dialog, "cmdOk")->click();
    // One message for the busy port and none for the other. The refusal does not stop the save:
    // the idle port gets ATS0=4 and the dialog still closes as accepted, whether the busy port
    // comes first or second.
    QCOMPARE(boxes.texts(),
        QStringList {
            QStringLiteral("Error # 291:  Error:  Unable to update  %1 port settings.  Server maybe busy.")
                .arg(busy) });
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(valueOf(idle, QStringLiteral("Answer String")), QStringLiteral("ATS0=4"));

    // The item is written as a 16-bit integer, so the value is wrapped explicitly; a plain 1 would
    // make a 32-bit variant.
    QVERIFY(m_fixture->writeItems(
        { KolvatServer::portItemId(busy, QStringLiteral("Abort_Job")) }, { QVariant::fromValue<qint16>(1) }));
    // Waits for the job to leave the table and then for the port to report no direction. The call
    // has to be over before the next test, because init writes settings to both ports and a busy
    // port refuses them.
    QVERIFY(QTest::qWaitFor([&] { return count(db, QStringLiteral("tblJob")) == 0; }, 60000));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return m_fixture->readItem(KolvatServer::portItemId(busy, QStringLiteral("Call_Direction")))
                .toString()
                .isEmpty();
        },
        30000));
    // The refused settings were not held back and applied once the call ended: the port still has
    // the answer string from init.
    QCOMPARE(valueOf(busy, QStringLiteral("Answer String")),
        busy == QLatin1String("com1") ? QStringLiteral("ATA1") : QStringLiteral("ATA2"));
}

void tst_frmPortConfig::failedLoadGives280()
{
    ScriptedMessageBoxService boxes;
    // The connection already has a group of that name: the server refuses
    // the dialog's.
    QVERIFY(m_client->opcGroups()->add(QStringLiteral("PortSettings")));
    {
        frmPortConfig dialog;
        dialog.setCommunicationsServer(m_client.get());
        dialog.load();
        QCOMPARE(boxes.texts().size(), 1);
        // The error code is printed as a signed 32-bit number, so a failure code, whose top bit is
        // set, appears as negative. Only the start of the text is compared, which leaves the
        // description after the code open.
        QVERIFY2(boxes.texts().first().startsWith(
                     QStringLiteral("Error # 280:  The following error occured while loading the form:  %1 ")
                         .arg(qint32(Opc::OPC_E_DUPLICATENAME))),
            qPrintable(boxes.texts().first()));
        // The ports were listed before the failure; nothing is written.
        QCOMPARE(combo(dialog, "cmbPort")->count(), 2);
        const QString before = settingsOf(QStringLiteral("com1"));
        field(dialog, "txtInitString")->setText(QStringLiteral("ATZ"));
        button(dialog, "cmdOk")->click();
        // Still the one message from load: Ok after a failed load neither writes nor complains
        // again.
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(settingsOf(QStringLiteral("com1")), before);
    }
    // The dialog removed no group it did not add.
    QVERIFY(m_client->opcGroups()->item(QStringLiteral("PortSettings")));
    // The connection is shared and other tests count its groups, so the one added here is taken
    // away again.
    QVERIFY(m_client->opcGroups()->remove(QStringLiteral("PortSettings")));
}

// QTEST_MAIN supplies main with the application object that widgets need. The class has Q_OBJECT
// and is defined in a .cpp file, so its meta-object code has to be included after it.
QTEST_MAIN(tst_frmPortConfig)
#include "tst_frmPortConfig.moc"
