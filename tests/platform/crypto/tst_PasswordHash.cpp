/*
 * Exercises PasswordHash with two kinds of stored value: hashes made by hashPassword and passwords
 * kept as clear text. isHashed has to tell them apart, and verifyPassword has to take either kind
 * and ignore case. Most checks come from tables that pair a password with what is typed and the
 * expected answer.
 */
#include "platform/crypto/PasswordHash.h"

#include <QTest>

class tst_PasswordHash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hashedPasswordVerifies_data();
    void hashedPasswordVerifies();
    void hashIsSaltedAndOneWay();
    void legacyClearText_data();
    void legacyClearText();
    void hashesAreToldApartFromClearText_data();
    void hashesAreToldApartFromClearText();
};

void tst_PasswordHash::hashedPasswordVerifies_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    QTest::newRow("same") << "tulipmaw"
                          << "tulipmaw" << true;
    QTest::newRow("other case") << "tulipmaw"
                                << "TULIPmaw" << true;
    QTest::newRow("stored in upper case") << "SECRET"
                                          << "secret" << true;
    // Folding only A to Z would leave the first letters different, so case has to be ignored
    // beyond ASCII too.
    QTest::newRow("non-ASCII letters fold") << QStringLiteral("Ärger") << QStringLiteral("äRGER") << true;
    QTest::newRow("wrong") << "tulipmaw"
                           << "tulipmax" << false;
    QTest::newRow("prefix") << "tulipmaw"
                            << "tulip" << false;
    // Blanks count as part of the password; typed text is not trimmed.
    QTest::newRow("trailing blank") << "tulipmaw"
                                    << "tulipmaw " << false;
    QTest::newRow("empty typed") << "tulipmaw"
                                 << "" << false;
    QTest::newRow("quotes and wildcards") << "a'b%c*d\""
                                          << "A'B%C*D\"" << true;
}

void tst_PasswordHash::hashedPasswordVerifies()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(bool, matches);

    // A hash cannot be compared without regard to case afterwards, so hashing and verifying have
    // to fold case in the same way beforehand.
    const QString stored = PasswordHash::hashPassword(password);
    QVERIFY(PasswordHash::isHashed(stored));
    QCOMPARE(PasswordHash::verifyPassword(stored, typed), matches);
}

void tst_PasswordHash::hashIsSaltedAndOneWay()
{
    const QString first = PasswordHash::hashPassword(QStringLiteral("tulipmaw"));
    const QString second = PasswordHash::hashPassword(QStringLiteral("tulipmaw"));
    // The salt differs on each call, so equal passwords give different strings. A stored hash can
    // only be checked with verifyPassword, not by hashing again and comparing.
    QVERIFY(first != second);
    QVERIFY(first.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(!first.contains(QLatin1String("tulipmaw"), Qt::CaseInsensitive));
    // Each verifies the password, neither verifies the other hash as a password.
    QVERIFY(PasswordHash::verifyPassword(second, QStringLiteral("tulipmaw")));
    QVERIFY(!PasswordHash::verifyPassword(first, second));
    // A damaged hash verifies nothing.
    QString damaged = first;
    // The start of the hash stays intact, so the damage lies only in its last four characters.
    damaged.chop(4);
    QVERIFY(!PasswordHash::verifyPassword(damaged, QStringLiteral("tulipmaw")));
}

void tst_PasswordHash::legacyClearText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    QTest::newRow("same") << "tulipmaw"
                          << "tulipmaw" << true;
    QTest::newRow("other case") << "TulipMaw"
                                << "tULIPmAW" << true;
    QTest::newRow("wrong") << "tulipmaw"
                           << "tulipma" << false;
    QTest::newRow("ten characters") << "abcdefghij"
                                    << "ABCDEFGHIJ" << true;
    // An empty stored value means that there is no password. Nothing matches it, not even empty
    // typed text, which a plain comparison would accept.
    QTest::newRow("no stored password") << ""
                                        << "" << false;
    QTest::newRow("no stored password, typed") << ""
                                               << "tulipmaw" << false;
}

void tst_PasswordHash::legacyClearText()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);

    QVERIFY(!PasswordHash::isHashed(stored));
    QCOMPARE(PasswordHash::verifyPassword(stored, typed), matches);
}

void tst_PasswordHash::hashesAreToldApartFromClearText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashed");

    QTest::newRow("clear text") << "tulipmaw" << false;
    // The prefix alone is not enough: isHashed has to look at what follows it.
    QTest::newRow("clear text that looks like a prefix") << "$argon2id$" << false;
    QTest::newRow("clear text of a dollar sign") << "$argon2" << false;
    QTest::newRow("hash") << PasswordHash::hashPassword(QStringLiteral("x")) << true;
}

void tst_PasswordHash::hashesAreToldApartFromClearText()
{
    QFETCH(QString, stored);
    QFETCH(bool, hashed);
    QCOMPARE(PasswordHash::isHashed(stored), hashed);
    // Clear text that resembles a hash still has to work as a password: a stored "$argon2id$" must
    // match a typed "$ARGON2ID$". Taken for a hash, it would match nothing.
    if (!hashed)
        QVERIFY(PasswordHash::verifyPassword(stored, stored.toUpper()));
}

QTEST_GUILESS_MAIN(tst_PasswordHash)
#include "tst_PasswordHash.moc"
