/*
 * Checks how the inputs and outputs page converts between what the operator sees and what the
 * System row stores. Response times are stored as whole steps of 0.016 seconds and shown in
 * seconds, directions are Yes/No columns shown as option frames, and intervals are whole numbers
 * kept within limits. Tests set columns, call show(), work on the controls, and then read the row
 * in the editor or reread the database after SaveAndExit.
 */
#include "PageLayoutCheck.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/pages/system/KorvelInOut.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

// The inputs and outputs page in the account editor.
class tst_KorvelInOut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fitsAndTabReachesEveryField();

    void responseTimeShown_data();
    void responseTimeShown();
    void editsAreSavedAndReadBack();
    void uneditedPageChangesNothing();
    void intervalsStartAtOne();
    void gio7HasNoDirection();

private:
    KorvelInOut *show();
    std::unique_ptr<EditorFixture> m_f;
};

void tst_KorvelInOut::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->settleBoundColumns();
}

void tst_KorvelInOut::cleanup()
{
    m_f.reset();
}

// The caller must have set its columns by now, since the editor opens here. The result can be null
// and has to be checked first.
KorvelInOut *tst_KorvelInOut::show()
{
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelInOut>(QStringLiteral("InOut"));
}

// The text is the stored count times 0.016 with three decimals and no leading zero: 8 gives .128,
// 63 gives 1.008 and 255 gives 4.080. A stored 3 would be .048, which is below the lowest value,
// so it is shown as .128 and kept as 8.
void tst_KorvelInOut::responseTimeShown_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("kept");
    QTest::newRow("lowest") << 8 << ".128" << 8;
    QTest::newRow("highest") << 255 << "4.080" << 255;
    QTest::newRow("one second") << 63 << "1.008" << 63;
    QTest::newRow("below the range, clamped") << 3 << ".128" << 8;
}

void tst_KorvelInOut::responseTimeShown()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(int, kept);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("GeneralInput3ResponseTime"), stored);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("ExpansionInput8ResponseTime"), stored);
    KorvelInOut *page = show();
    QVERIFY(page);
    // One field from each group of inputs, so that both groups are known to use the same
    // conversion.
    for (const char *property : { "GIO3ResponseTime", "ExpansionInput8ResponseTime" }) {
        QWidget *field = page->fieldControl(QString::fromLatin1(property));
        QCOMPARE(EditorFixture::lineEditOf(field)->text(), shown);
    }
    QVERIFY(page->isValid());
    // No field was edited, yet the stored 3 must come back as 8. A value out of range is corrected
    // by showing and saving the page, while the others return unchanged.
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    auto again = m_f->reread();
    QCOMPARE(again->System()->value(QStringLiteral("GeneralInput3ResponseTime")).toInt(), kept);
    QCOMPARE(again->System()->value(QStringLiteral("ExpansionInput8ResponseTime")).toInt(), kept);
}

void tst_KorvelInOut::editsAreSavedAndReadBack()
{
    KorvelInOut *page = show();
    QVERIFY(page);
    // 1.6 divided by 0.016 is 100, the count expected in the column.
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("GIO1ResponseTime")), QStringLiteral("1.6"));
    EditorFixture::leave(page->fieldControl(QStringLiteral("GIO1ResponseTime")));
    // This field is not left explicitly. The 500 must still reach the row by the time the editor
    // has saved.
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("IntervalBTime")), QStringLiteral("500"));
    EditorFixture::pick(page->fieldControl(QStringLiteral("GIO3Direction")), 1);
    // Chosen and then taken back, so the column has to end at 0. GIO 3 stays on its second option
    // and is stored as -1, the column's form of true, not as the option's index 1.
    EditorFixture::pick(page->fieldControl(QStringLiteral("GIO5Direction")), 1);
    EditorFixture::pick(page->fieldControl(QStringLiteral("GIO5Direction")), 0);
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));

    auto again = m_f->reread();
    RecordSet *system = again->System();
    QCOMPARE(system->value(QStringLiteral("GeneralInput1ResponseTime")).toInt(), 100);
    QCOMPARE(system->value(QStringLiteral("OutputOneShotTimeB")).toInt(), 500);
    QCOMPARE(system->value(QStringLiteral("GeneralIo3Ouput")).toInt(), -1);
    QCOMPARE(system->value(QStringLiteral("GeneralIo5Ouput")).toInt(), 0);
}

void tst_KorvelInOut::uneditedPageChangesNothing()
{
    // Values that a factor of 0.016 does not show exactly.
    for (int n = 1; n <= 7; ++n)
        m_f->setColumn(
            QStringLiteral("tblSystem"), QStringLiteral("GeneralInput%1ResponseTime").arg(n), 70 + n);
    // Both loops stay within 8 to 255, with 71 to 77 above and 201 to 208 here, so no value is
    // clamped. A difference could then come only from rounding on the way to seconds and back.
    for (int n = 1; n <= 8; ++n)
        m_f->setColumn(
            QStringLiteral("tblSystem"), QStringLiteral("ExpansionInput%1ResponseTime").arg(n), 200 + n);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("OutputActivationDelay"), 999);
    // Yes/No columns behind the directions: True is -1 and stays so.
    for (int n = 1; n <= 6; ++n)
        m_f->setColumn(
            QStringLiteral("tblSystem"), QStringLiteral("GeneralIo%1Ouput").arg(n), n % 2 ? -1 : 0);
    // Has to follow all the setup above, or the test's own values would be reported as changes.
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelInOut *page = show();
    QVERIFY(page);
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QCOMPARE(EditorFixture::difference(before, m_f->snapshot()).keys(), QStringList());
}

// The limits apply on leaving the field: 0 is raised to 1 and 1000 is lowered to 999, without the
// entry being refused.
void tst_KorvelInOut::intervalsStartAtOne()
{
    KorvelInOut *page = show();
    QVERIFY(page);
    QWidget *delay = page->fieldControl(QStringLiteral("OutputDelay"));
    EditorFixture::typeInto(delay, QStringLiteral("0"));
    EditorFixture::leave(delay);
    QCOMPARE(page->fieldValue(QStringLiteral("OutputDelay")).toInt(), 1);
    EditorFixture::typeInto(delay, QStringLiteral("1000"));
    EditorFixture::leave(delay);
    QCOMPARE(page->fieldValue(QStringLiteral("OutputDelay")).toInt(), 999);
    // The corrected value must be in the row as well, not just in the control.
    QCOMPARE(
        m_f->editor()->dataSource()->System()->value(QStringLiteral("OutputActivationDelay")).toInt(), 999);
}

void tst_KorvelInOut::gio7HasNoDirection()
{
    KorvelInOut *page = show();
    QVERIFY(page);
    // field() is used to ask whether a property exists at all. Input 7 has a response time but no
    // direction, which is why the direction columns elsewhere run from 1 to 6.
    QVERIFY(page->field(QStringLiteral("GIO7ResponseTime")));
    QVERIFY(!page->field(QStringLiteral("GIO7Direction")));
    auto *gio6 = qobject_cast<OptionFrame *>(page->fieldControl(QStringLiteral("GIO6Direction")));
    QVERIFY(gio6);
    QCOMPARE(gio6->caption(), QStringLiteral("GIO 6"));
    QCOMPARE(gio6->options().size(), 2);
    // Position 1 is "Out", so a direction stored as true means output.
    QCOMPARE(gio6->options().at(1)->text(), QStringLiteral("Out"));
    QCOMPARE(gio6->options().at(1)->toolTip(), QStringLiteral("17068"));
}

void tst_KorvelInOut::fitsAndTabReachesEveryField()
{
    KorvelInOut *page = show();
    QVERIFY(page);
    PageLayoutCheck::check(*m_f, page, QStringLiteral("KorvelInOut"));
}

QTEST_MAIN(tst_KorvelInOut)
#include "tst_KorvelInOut.moc"
