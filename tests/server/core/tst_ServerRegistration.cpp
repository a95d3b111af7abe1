#include "server/core/ServerRegistration.h"

#include <QTest>

using Command = ServerRegistration::Command;

class tst_ServerRegistration : public QObject
{
    Q_OBJECT

private slots:
    void parseCommandLine_data();
    void parseCommandLine();
};

void tst_ServerRegistration::parseCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    const int none = int(Command::None), reg = int(Command::RegServer), unreg = int(Command::UnregServer);
    QTest::newRow("nothing") << QStringList() << none;
    QTest::newRow("alone") << QStringList { "RegServer" } << reg;
    QTest::newRow("slash") << QStringList { "/regserver" } << reg;
    QTest::newRow("dash, capitals") << QStringList { "-REGSERVER" } << reg;
    QTest::newRow("among others") << QStringList { "-Embedding", "x", "/RegServer" } << reg;
    QTest::newRow("glued after a slash") << QStringList { "/Embedding/UnregServer" } << unreg;
    QTest::newRow("first match decides") << QStringList { "-unregserver", "-regserver" } << unreg;
    QTest::newRow("blank inside one argument") << QStringList { "foo RegServer" } << reg;
    QTest::newRow("a longer word does not match") << QStringList { "RegServers" } << none;
    QTest::newRow("start by a client") << QStringList { "-Embedding" } << none;
}

void tst_ServerRegistration::parseCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, command);
    QCOMPARE(int(ServerRegistration::parseCommandLine(arguments)), command);
}

QTEST_GUILESS_MAIN(tst_ServerRegistration)
#include "tst_ServerRegistration.moc"
