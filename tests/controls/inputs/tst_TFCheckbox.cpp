/*
 * Exercises TFCheckbox from the program's side, through setValue and saved properties, and from
 * the operator's side, through its inner QCheckBox. The yes-or-no value() lies over a numeric
 * state() of 0 clear, 1 checked and 2 grayed, and grayed reads as true. Several tests record
 * signals, since the number and order of notifications differ between a write and a click. The
 * final test creates the control by its ProgID instead of its constructor.
 */
#include "controls/inputs/TFCheckbox.h"
#include "platform/binding/PropertyBag.h"
#include "platform/objects/ObjectRegistry.h"
#include "support/ScriptedMessageBoxService.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

class tst_TFCheckbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeOrder_data();
    void writeOrder();
    void operatorClick();
    void grayedReadsTrue();
    void centerAlignmentRefused();
    void keyPressCanBeCancelled();
    void savedSettings();
    void registeredByProgId();
};

void tst_TFCheckbox::writeOrder_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("events");
    const QString v = QStringLiteral("Value");
    const QString c = QStringLiteral("Click");
    // A write that changes the value notifies on both sides of the click, whichever way it goes.
    // Writing the same value still notifies once, but without a click.
    QTest::newRow("tick") << false << true << QStringList { v, c, v };
    QTest::newRow("clear") << true << false << QStringList { v, c, v };
    QTest::newRow("unchanged") << true << true << QStringList { v };
}

void tst_TFCheckbox::writeOrder()
{
    QFETCH(bool, before);
    QFETCH(bool, written);
    QFETCH(QStringList, events);
    TFCheckbox box;
    // The starting value is set before the signals are connected, so its own events stay out of
    // the list.
    box.setValue(before);
    QStringList seen;
    connect(&box, &TFCheckbox::valueChanged, this, [&] { seen << QStringLiteral("Value"); });
    connect(&box, &TFCheckbox::clicked, this, [&] { seen << QStringLiteral("Click"); });
    box.setValue(written);
    QCOMPARE(seen, events);
    QCOMPARE(box.value(), written);
}

void tst_TFCheckbox::operatorClick()
{
    TFCheckbox box;
    box.resize(100, 20);
    QSignalSpy notified(&box, &TFCheckbox::valueChanged);
    QSignalSpy clicked(&box, &TFCheckbox::clicked);
    // A real click notifies once, unlike setValue(true) on a clear box, which gives Value, Click,
    // Value.
    box.checkBox()->click();
    QVERIFY(box.value());
    QCOMPARE(notified.count(), 1);
    QCOMPARE(clicked.count(), 1);
}

void tst_TFCheckbox::grayedReadsTrue()
{
    TFCheckbox box;
    PropertyBag bag;
    // A saved Value of 2 brings in the grayed state, which setValue(true) does not produce.
    bag.write(QStringLiteral("Value"), 2);
    box.readProperties(bag);
    QCOMPARE(box.state(), 2);
    QVERIFY(box.value());
    // value() is already true here, yet the write must not be skipped: it turns state 2 into 1.
    box.setValue(true);
    QCOMPARE(box.state(), 1);
    // Once plainly checked, a click clears it rather than graying it.
    box.checkBox()->click();
    QCOMPARE(box.state(), 0);
}

void tst_TFCheckbox::centerAlignmentRefused()
{
    // Must exist before the refusal, as it answers the message box and keeps its text for the
    // checks below.
    ScriptedMessageBoxService boxes;
    TFCheckbox box;
    box.setAlignment(TFCheckbox::RightJustify);
    QSignalSpy notified(&box, &TFCheckbox::alignmentChanged);
    box.setAlignment(TFCheckbox::Center);
    QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Center is not a valid alignment for check box") });
    QCOMPARE(boxes.last().title, MessageBoxService::programTitle());
    QCOMPARE(box.alignment(), int(TFCheckbox::RightJustify));
    QCOMPARE(notified.count(), 0);
}

void tst_TFCheckbox::keyPressCanBeCancelled()
{
    TFCheckbox box;
    // The character arrives by reference, and setting it to 0 cancels the key before the space can
    // toggle the box. This works because the slot runs directly, inside the emission.
    connect(&box, &TFCheckbox::keyPress, this, [](int &ascii) {
        if (ascii == ' ')
            ascii = 0;
    });
    QTest::keyClick(box.checkBox(), Qt::Key_Space);
    QVERIFY(!box.value());
}

void tst_TFCheckbox::savedSettings()
{
    TFCheckbox box;
    box.setCaption(QStringLiteral("Enable"));
    box.setToolTips(QStringLiteral("xx083"));
    box.setAlignment(TFCheckbox::RightJustify);
    box.setValue(true);
    box.setCausesValidation(false);
    PropertyBag bag;
    box.writeProperties(bag);
    // Comparing lists fixes both the names and their order. BackColor, ForeColor, Enabled and Font
    // are expected although this test does not set them.
    QCOMPARE(bag.keys(),
        (QStringList { QStringLiteral("BackColor"), QStringLiteral("ForeColor"), QStringLiteral("Enabled"),
            QStringLiteral("Font"), QStringLiteral("Value"), QStringLiteral("Caption"),
            QStringLiteral("Alignment"), QStringLiteral("CausesValidation"), QStringLiteral("ToolTips") }));
    TFCheckbox back;
    back.readProperties(bag);
    QCOMPARE(back.caption(), QStringLiteral("Enable"));
    QCOMPARE(back.toolTips(), QStringLiteral("xx083"));
    QCOMPARE(back.alignment(), int(TFCheckbox::RightJustify));
    QVERIFY(back.value());
    QVERIFY(!back.causesValidation());

    TFCheckbox fresh;
    // An empty bag must give the defaults. CausesValidation defaults to true, so a false has to be
    // stored to survive the round trip above.
    fresh.readProperties(PropertyBag());
    QVERIFY(fresh.causesValidation());
    QVERIFY(fresh.isEnabled());
    QVERIFY(!fresh.value());
}

void tst_TFCheckbox::registeredByProgId()
{
    // Created without a parent, so the test has to delete it.
    QObject *created = ObjectRegistry::instance().create(QStringLiteral("KorvelActiveX.TFCheckbox"));
    QVERIFY(qobject_cast<TFCheckbox *>(created));
    delete created;
}

QTEST_MAIN(tst_TFCheckbox)
#include "tst_TFCheckbox.moc"
