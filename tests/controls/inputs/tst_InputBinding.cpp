/*
 * Binds four input controls to the current row of a SQLite record set through a BindingCollection
 * and checks the traffic in both directions. init() builds the table, the form and the bindings
 * anew, with the record set on its first row, so a test can start at once with editing or moving.
 * Edits travel from control to row, typed or picked ones only when focus leaves, and reach the
 * table with updateBatch(); row moves travel the other way and must not mark the row as changed. A
 * separate test creates controls by their ProgId through ObjectRegistry.
 */
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/DbConnection.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// The input controls bound to a record set's row the way a form binds them:
// each edit reaches its column, and only real changes are written.
class tst_InputBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showingARowChangesNothing();
    void editsReachTheirColumns();
    void rowMoveLoadsEveryControl();
    void createdByProgId_data();
    void createdByProgId();

private:
    // Sends the event straight to the widget, so committing does not depend on the window really
    // having focus. It has to go to the inner line edit or combo box, not to the control around
    // it.
    void leave(QWidget *w)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }

    QTemporaryDir m_dir;
    DbConnection m_db;
    std::unique_ptr<RecordSet> m_rs;
    std::unique_ptr<QWidget> m_form;
    // The control pointers do not own anything: m_form is their parent and deletes them, so they
    // are valid only from init() until cleanup() resets the form.
    NumberTranslator *m_voltage = nullptr;
    TFCheckbox *m_armed = nullptr;
    OptionFrame *m_mode = nullptr;
    QRadioButton *m_modes[3] = {};
    NumToTextCombo *m_priority = nullptr;
    std::unique_ptr<BindingCollection> m_bindings;
};

void tst_InputBinding::init()
{
    m_db = TestDatabase::openSqliteFile(m_dir.filePath(QStringLiteral("form.db")));
    m_db.exec(QStringLiteral("CREATE TABLE \"tblS\" (\"Id\" INTEGER PRIMARY KEY, \"LowBattery\" INTEGER,"
                             " \"Armed\" INTEGER, \"Mode\" INTEGER, \"Priority\" INTEGER)"));
    // The two rows differ in every bound column, so a control that fails to follow a row move
    // shows up. Armed holds -1 for true and 0 for false.
    m_db.exec(QStringLiteral("INSERT INTO \"tblS\" VALUES (1, 174, 0, 2, 3)"));
    m_db.exec(QStringLiteral("INSERT INTO \"tblS\" VALUES (2, 200, -1, 0, 1)"));
    m_rs = std::make_unique<RecordSet>();
    m_rs->open(m_db, QStringLiteral("SELECT * FROM \"tblS\" ORDER BY \"Id\""), {}, QStringLiteral("tblS"));
    m_rs->moveFirst();

    m_form = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_form.get());
    m_voltage = new NumberTranslator(m_form.get());
    // The text shown is the stored number times the factor: 174 * 0.059 = 10.266, displayed as
    // 10.3. Typing goes the other way: 11.8 / 0.059 = 200.
    m_voltage->setFactor(0.059f);
    m_voltage->setDisplayFormat(QStringLiteral("##.0"));
    m_voltage->setMin(0);
    m_voltage->setMax(255);
    m_armed = new TFCheckbox(m_form.get());
    m_mode = new OptionFrame(m_form.get());
    auto *modeLayout = new QVBoxLayout(m_mode);
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(QStringLiteral("Mode %1").arg(i), m_mode);
        // The index given here is the value of the frame when that button is chosen, and so the
        // number that lands in Mode.
        OptionFrame::setOptionIndex(m_modes[i], i);
        modeLayout->addWidget(m_modes[i]);
    }
    m_priority = new NumToTextCombo(m_form.get());
    const QStringList texts = { QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High") };
    for (int i = 0; i < texts.size(); ++i) {
        m_priority->setList(i, texts.at(i));
        // The item data, not the list position, is what the column stores: Low is at position 0
        // with value 1, High at position 2 with value 3.
        m_priority->setItemData(i, i + 1);
    }
    // The casts give the braced list a single element type; without them the loop could not deduce
    // one from four different classes.
    for (QWidget *w : { static_cast<QWidget *>(m_voltage), static_cast<QWidget *>(m_armed),
             static_cast<QWidget *>(m_mode), static_cast<QWidget *>(m_priority) })
        layout->addWidget(w);

    m_bindings = std::make_unique<BindingCollection>();
    m_bindings->setRecordSet(m_rs.get());
    QVERIFY(m_bindings->add(m_voltage, QStringLiteral("Value"), QStringLiteral("LowBattery")));
    QVERIFY(m_bindings->add(m_armed, QStringLiteral("Value"), QStringLiteral("Armed")));
    QVERIFY(m_bindings->add(m_mode, QStringLiteral("Value"), QStringLiteral("Mode")));
    QVERIFY(m_bindings->add(m_priority, QStringLiteral("Value"), QStringLiteral("Priority")));
}

void tst_InputBinding::cleanup()
{
    // The bindings go first because they refer to both the controls and the record set, and the
    // connection is closed last, after the record set opened on it is gone.
    m_bindings.reset();
    m_form.reset();
    m_rs.reset();
    m_db.close();
}

void tst_InputBinding::showingARowChangesNothing()
{
    QCOMPARE(m_voltage->text(), QStringLiteral("10.3"));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Passing through every field without editing it writes nothing.
    leave(m_voltage->textBox());
    leave(m_priority->comboBox());
    // Converting the displayed text back would not return the same number: 10.3 / 0.059 is about
    // 174.6, which rounds to 175. Leaving an untouched field must therefore keep the stored 174.
    QCOMPARE(m_voltage->value(), 174);
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Unmodified);
    QCOMPARE(m_rs->value(QStringLiteral("LowBattery")).toInt(), 174);
}

void tst_InputBinding::editsReachTheirColumns()
{
    // Selecting everything makes the typed text replace the 10.3 already shown instead of being
    // added to it.
    m_voltage->textBox()->selectAll();
    QTest::keyClicks(m_voltage->textBox(), QStringLiteral("11.8"));
    QCOMPARE(m_rs->value(QStringLiteral("LowBattery")).toInt(), 174); // not yet committed
    leave(m_voltage->textBox());
    QCOMPARE(m_rs->value(QStringLiteral("LowBattery")).toInt(), 200);

    // Unlike the text box, the check box and the option buttons write at once on a click, without
    // leave().
    m_armed->checkBox()->click();
    QCOMPARE(m_rs->value(QStringLiteral("Armed")).toInt(), -1);

    m_modes[1]->click();
    QCOMPARE(m_rs->value(QStringLiteral("Mode")).toInt(), 1);

    // Position 0 is Low, whose item data is 1, so the column goes from 3 to 1 once the combo box
    // is left.
    m_priority->comboBox()->setCurrentIndex(0);
    leave(m_priority->comboBox());
    QCOMPARE(m_rs->value(QStringLiteral("Priority")).toInt(), 1);

    // Until here the edits exist only in the record set; the queries below read the table and so
    // prove that they were saved.
    m_rs->updateBatch();
    QCOMPARE(
        m_db.scalar(QStringLiteral("SELECT \"LowBattery\" FROM \"tblS\" WHERE \"Id\" = 1")).toInt(), 200);
    QCOMPARE(m_db.scalar(QStringLiteral("SELECT \"Armed\" FROM \"tblS\" WHERE \"Id\" = 1")).toInt(), -1);
}

void tst_InputBinding::rowMoveLoadsEveryControl()
{
    m_rs->moveNext();
    QCOMPARE(m_voltage->value(), 200);
    // The second row stores -1, which has to read as checked.
    QVERIFY(m_armed->value());
    QCOMPARE(m_mode->value(), 0);
    QCOMPARE(m_priority->value(), 1);
    QCOMPARE(m_priority->comboBox()->currentText(), QStringLiteral("Low"));
    m_rs->moveFirst();
    QCOMPARE(m_voltage->value(), 174);
    QCOMPARE(m_mode->value(), 2);
    QCOMPARE(m_priority->comboBox()->currentText(), QStringLiteral("High"));
    // Loading the controls changes their values in code. If that were taken for an edit, the row
    // would now be Modified.
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Unmodified);
}

void tst_InputBinding::createdByProgId_data()
{
    QTest::addColumn<QString>("progId");
    QTest::addColumn<QString>("className");
    for (const char *name : { "TFCheckbox", "OptionFrame", "NumToTextCombo", "NumberTranslator",
             "PartitionControl", "KorvelProgCadence" })
        QTest::newRow(name) << QStringLiteral("KorvelActiveX.") + QLatin1String(name)
                            << QString::fromLatin1(name);
    // Lookup ignores letter case, but the object created must still report its class name in the
    // original spelling.
    QTest::newRow("any letter case") << QStringLiteral("korvelactivex.tfcheckbox")
                                     << QStringLiteral("TFCheckbox");
}

void tst_InputBinding::createdByProgId()
{
    QFETCH(QString, progId);
    QFETCH(QString, className);
    QWidget host;
    QObject *created = ObjectRegistry::instance().create(progId, &host);
    QVERIFY(created);
    QCOMPARE(QString::fromLatin1(created->metaObject()->className()), className);
    // With host as parent the control is deleted along with it at the end of the test, so nothing
    // here deletes it by hand.
    QCOMPARE(created->parent(), &host);
}

QTEST_MAIN(tst_InputBinding)
#include "tst_InputBinding.moc"
