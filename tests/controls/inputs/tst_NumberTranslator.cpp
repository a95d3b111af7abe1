/*
 * Checks a number entry that stores a whole number and shows it multiplied by a factor in a
 * display format. Typed text goes the other way: it is divided by the factor, rounded and kept
 * within the limits, either when the value is read or when the text box loses the focus. The
 * stored number is kept apart from the text, so a display rounded to fewer digits does not alter
 * it until the operator types. The tests type through real key events and send the focus loss by
 * hand, then compare text, value and signals.
 */
#include "controls/inputs/NumberTranslator.h"
#include "platform/binding/EditRequest.h"
#include "platform/binding/PropertyBag.h"
#include "platform/objects/ObjectRegistry.h"
#include "support/ScriptedMessageBoxService.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace
{
// The text box losing the focus, as when the operator moves on.
void leaveTextBox(NumberTranslator &ntr)
{
    // The event goes straight to the inner text box, so the control need not be shown or hold the
    // focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(ntr.textBox(), &out);
}

// Replaces the whole text by key events, which pass through the box's key filter and count as the
// operator's edit; QLineEdit::setText() would do neither. An empty text leaves the box cleared by
// the Backspace.
void typeInto(NumberTranslator &ntr, const QString &text)
{
    ntr.textBox()->selectAll();
    QTest::keyClick(ntr.textBox(), Qt::Key_Backspace);
    QTest::keyClicks(ntr.textBox(), text);
}
} // namespace

class tst_NumberTranslator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commit_data();
    void commit();
    void readBackOfTypedEntryKeepsText();
    void entryOutsideTheLimitsStoresTheLimit_data();
    void entryOutsideTheLimitsStoresTheLimit();
    void notificationOrder();
    void writeClamps_data();
    void writeClamps();
    void typedKeys_data();
    void typedKeys();
    void secondPointReplacingSelection();
    void upDownButtons();
    void zeroFactor();
    void refusedEditChangesNothing();
    void savedSettings();
    void registeredByProgId();
};

void tst_NumberTranslator::commit_data()
{
    QTest::addColumn<float>("factor");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("typed"); // null: the operator did not edit
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");

    // 8 x 0.016 is 0.128, and the format has no digit before the point, so no leading zero is
    // shown.
    QTest::newRow("response time unedited") << 0.016f << "#.000" << 0 << 255 << 8 << QString() << ".128" << 8;
    QTest::newRow("response time typed") << 0.016f << "#.000" << 0 << 255 << 3 << ".128"
                                         << ".128" << 8;
    // Showing 174 x 0.059 as 10.3 must not turn it into 175.
    QTest::newRow("battery unedited keeps stored")
        << 0.059f << "##.0" << 0 << 255 << 174 << QString() << "10.3" << 174;
    // 10.3 / 0.059 is about 174.6 and rounds to 175; 175 x 0.059 is 10.325, which shows as 10.3
    // again. The same text thus stands for 174 or 175, depending on whether it was typed.
    QTest::newRow("battery typed 10.3") << 0.059f << "##.0" << 0 << 255 << 174 << "10.3"
                                        << "10.3" << 175;
    QTest::newRow("above max") << 1.0f << "" << 0 << 255 << 5 << "300"
                               << "255" << 255;
    QTest::newRow("below min") << 1.0f << "" << 5 << 100 << 10 << "2"
                               << "5" << 5;
    // 1.25 / 0.5 is 2.5, a tie that goes to the even 2 and shows as 1. In the next row 3.5 goes to
    // the even 4.
    QTest::newRow("half rounds down to even") << 0.5f << "" << 0 << 100 << 9 << "1.25"
                                              << "1" << 2;
    QTest::newRow("half rounds up to even") << 0.5f << "" << 0 << 100 << 9 << "1.75"
                                            << "2" << 4;
    QTest::newRow("nearest") << 0.5f << "" << 0 << 100 << 9 << "1.6"
                             << "1.5" << 3;
    QTest::newRow("empty text becomes min") << 1.0f << "" << 1 << 10 << 7 << ""
                                            << "1" << 1;
    QTest::newRow("empty text with min 0") << 1.0f << "" << 0 << 10 << 7 << ""
                                           << "0" << 0;
    // 45 / 10 is 4.5, again a tie, so 4 is stored and the text is rewritten as 40.
    QTest::newRow("ring timing") << 10.0f << "" << 0 << 100 << 3 << "45"
                                 << "40" << 4;
    QTest::newRow("leading zero picture") << 1.0f << "000" << 0 << 255 << 7 << QString() << "007" << 7;
}

void tst_NumberTranslator::commit()
{
    QFETCH(float, factor);
    QFETCH(QString, format);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, value);

    NumberTranslator ntr;
    // The limits must be set before the value, because a write is clamped at once: with the
    // default maximum of 10, a stored 174 would become 10.
    ntr.setFactor(factor);
    ntr.setDisplayFormat(format);
    ntr.setMin(min);
    ntr.setMax(max);
    ntr.setValue(stored);
    // Null and empty differ here: null leaves the box untouched, while an empty string clears it
    // and counts as an edit.
    if (!typed.isNull())
        typeInto(ntr, typed);
    QSignalSpy notified(&ntr, &NumberTranslator::valueChanged);
    QSignalSpy changed(&ntr, &NumberTranslator::changed);
    leaveTextBox(ntr);
    QCOMPARE(ntr.text(), shown);
    QCOMPARE(ntr.value(), value);
    // Every commit notifies and raises the change, also when nothing changed.
    QCOMPARE(notified.count(), 1);
    QCOMPARE(changed.count(), 1);
}

void tst_NumberTranslator::readBackOfTypedEntryKeepsText()
{
    NumberTranslator ntr;
    ntr.setFactor(0.5f);
    ntr.setMax(100);
    ntr.setValue(4);
    typeInto(ntr, QStringLiteral("3.5"));
    QSignalSpy changed(&ntr, &NumberTranslator::changed);
    // Reading the value takes over the pending entry, 3.5 / 0.5 = 7, and raises the change,
    // without the box losing the focus. The typed text stays because it lies within the limits.
    QCOMPARE(ntr.value(), 7);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ntr.text(), QStringLiteral("3.5"));
    // Reading again changes nothing more.
    QCOMPARE(ntr.value(), 7);
    QCOMPARE(changed.count(), 1);

    // An entry above the maximum is rewritten from the maximum when read.
    typeInto(ntr, QStringLiteral("900"));
    // 900 / 0.5 is 1800, above the maximum of 100, so 100 is stored and shown as 100 x 0.5 = 50.
    QCOMPARE(ntr.value(), 100);
    QCOMPARE(ntr.text(), QStringLiteral("50"));
}

void tst_NumberTranslator::entryOutsideTheLimitsStoresTheLimit_data()
{
    QTest::addColumn<float>("factor");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");

    // The limit's own text reads back as another value (12.0 / 0.059 is 203):
    // the limit is stored, not what its rounded text gives.
    QTest::newRow("battery restored voltage above max") << 0.059f << "##.0" << 188 << 204 << "13"
                                                        << "12.0" << 204;
    // 189 x 0.059 is 11.151 and shows as 11.2, but 11.2 / 0.059 is about 189.8 and would read back
    // as 190.
    QTest::newRow("below a min whose text rounds up") << 0.059f << "##.0" << 189 << 204 << "1"
                                                      << "11.2" << 189;
    QTest::newRow("exact factor above max") << 0.5f << "" << 0 << 100 << "900"
                                            << "50" << 100;
    // 11.5 / 0.059 is about 194.9, so 195 is stored, and 195 x 0.059 shows as 11.5 again.
    QTest::newRow("within the limits") << 0.059f << "##.0" << 188 << 204 << "11.5"
                                       << "11.5" << 195;
}

// Whether the entry is read first (a save reads the value) or committed by
// leaving the box, the value stays what the first reading gave.
void tst_NumberTranslator::entryOutsideTheLimitsStoresTheLimit()
{
    QFETCH(float, factor);
    QFETCH(QString, format);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, value);

    // Both passes need a new control, since reading the value already takes over the entry.
    for (const bool readFirst : { true, false }) {
        NumberTranslator ntr;
        ntr.setFactor(factor);
        ntr.setDisplayFormat(format);
        ntr.setMin(min);
        ntr.setMax(max);
        ntr.setValue(min);
        typeInto(ntr, typed);
        if (readFirst) {
            QCOMPARE(ntr.value(), value);
            QCOMPARE(ntr.text(), shown);
            // The second reading must not parse the rewritten text: in the first row that would
            // turn 204 into 203.
            QCOMPARE(ntr.value(), value);
        }
        leaveTextBox(ntr);
        QCOMPARE(ntr.text(), shown);
        // The stored number is compared before value() is called, because value() can itself take
        // over an entry.
        QCOMPARE(ntr.storedValue(), value);
        QCOMPARE(ntr.value(), value);
    }
}

void tst_NumberTranslator::notificationOrder()
{
    NumberTranslator ntr;
    QStringList order;
    connect(&ntr, &NumberTranslator::valueChanged, this, [&] { order << QStringLiteral("Value"); });
    connect(&ntr, &NumberTranslator::changed, this, [&] { order << QStringLiteral("Change"); });
    ntr.setValue(5);
    // The value is notified before the change is raised, so a listener to the change finds the
    // notification already sent.
    QCOMPARE(order, (QStringList { QStringLiteral("Value"), QStringLiteral("Change") }));
    // A write of the same value notifies again.
    ntr.setValue(5);
    QCOMPARE(order.size(), 4);
}

void tst_NumberTranslator::writeClamps_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("stored");
    QTest::newRow("inside") << 7 << 7;
    QTest::newRow("above") << 11 << 10;
    QTest::newRow("below") << 0 << 1;
    QTest::newRow("negative") << -5 << 1;
}

void tst_NumberTranslator::writeClamps()
{
    QFETCH(int, written);
    QFETCH(int, stored);
    // No factor or format is set either, so the text is simply the stored number.
    NumberTranslator ntr; // min 1, max 10 when nothing is set
    ntr.setValue(written);
    QCOMPARE(ntr.value(), stored);
    QCOMPARE(ntr.text(), QString::number(stored));
}

void tst_NumberTranslator::typedKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << "123"
                            << "123";
    QTest::newRow("letters refused") << "1a2b"
                                     << "12";
    QTest::newRow("minus refused") << "-5"
                                   << "5";
    QTest::newRow("one point") << "1.5"
                               << "1.5";
    QTest::newRow("second point refused") << "1.5.2"
                                          << "1.52";
    QTest::newRow("blank refused") << "1 2"
                                   << "12";
}

void tst_NumberTranslator::typedKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    NumberTranslator ntr;
    // Keys are filtered one by one as they arrive. The limits play no part until the entry is read
    // or committed, so 123 stays in the box although the default maximum is 10.
    typeInto(ntr, keys);
    QCOMPARE(ntr.text(), text);
    // Backspace must get through the filter that refuses letters, and it removes just the last
    // character: 1.5 becomes "1.".
    QTest::keyClick(ntr.textBox(), Qt::Key_Backspace);
    QCOMPARE(ntr.text(), text.chopped(1));
}

void tst_NumberTranslator::secondPointReplacingSelection()
{
    NumberTranslator ntr;
    typeInto(ntr, QStringLiteral("1.5"));
    // The selection contains the only point, so the new one replaces it and is accepted. The
    // filter has to judge the text without its selected part.
    ntr.textBox()->setSelection(1, 2); // ".5"
    QTest::keyClick(ntr.textBox(), Qt::Key_Period);
    QCOMPARE(ntr.text(), QStringLiteral("1."));
}

void tst_NumberTranslator::upDownButtons()
{
    NumberTranslator ntr;
    ntr.setMin(0);
    ntr.setMax(10);
    ntr.setIncrement(4);
    ntr.setValue(5);
    auto buttons = ntr.findChildren<QToolButton *>();
    QCOMPARE(buttons.size(), 2);
    // The buttons are told apart by their arrows, so the order in which findChildren() returns
    // them does not matter.
    QToolButton *up = buttons.at(0)->arrowType() == Qt::UpArrow ? buttons.at(0) : buttons.at(1);
    QToolButton *down = up == buttons.at(0) ? buttons.at(1) : buttons.at(0);
    QSignalSpy changed(&ntr, &NumberTranslator::changed);
    up->click();
    QCOMPARE(ntr.value(), 9);
    // 9 + 4 is 13, which is held at the maximum of 10. That still counts as a change, unlike the
    // next click.
    up->click();
    QCOMPARE(ntr.value(), 10);
    up->click(); // already at the maximum: no change
    QCOMPARE(changed.count(), 2);
    down->click();
    QCOMPARE(ntr.value(), 6);
    QCOMPARE(ntr.text(), QStringLiteral("6"));
}

void tst_NumberTranslator::zeroFactor()
{
    // Set up before the control, so that it is in place when the zero factor raises its message.
    ScriptedMessageBoxService boxes;
    NumberTranslator ntr;
    ntr.setMax(100);
    ntr.setValue(40);
    ntr.setFactor(0.0f);
    typeInto(ntr, QStringLiteral("12"));
    QSignalSpy changed(&ntr, &NumberTranslator::changed);
    QCOMPARE(ntr.value(), 40);
    leaveTextBox(ntr);
    // The value was read and the box left, yet the list holds one message: the two together must
    // not report twice. The typed 12 cannot be divided by 0, so the stored 40 stays.
    QCOMPARE(
        boxes.texts(), QStringList { QStringLiteral("Error in Number Translator, Translation Factor = 0") });
    QCOMPARE(boxes.last().buttons(), MessageBoxService::OkOnly);
    QCOMPARE(ntr.value(), 40);
    QCOMPARE(changed.count(), 0);
}

void tst_NumberTranslator::refusedEditChangesNothing()
{
    NumberTranslator ntr;
    ntr.setValue(3);
    // compare() gives 0 for a match, so the handler refuses edits of "value" in any letter case
    // and allows those of other properties.
    const int handler = EditRequest::addHandler(&ntr, [](QObject *, const QString &property) {
        return property.compare(QStringLiteral("value"), Qt::CaseInsensitive) != 0;
    });
    QSignalSpy notified(&ntr, &NumberTranslator::valueChanged);
    ntr.setValue(8);
    QCOMPARE(ntr.value(), 3);
    QCOMPARE(ntr.text(), QStringLiteral("3"));
    QCOMPARE(notified.count(), 0);
    EditRequest::removeHandler(handler);
    // The same write passes once the handler is gone, which shows that the handler alone had
    // stopped it.
    ntr.setValue(8);
    QCOMPARE(ntr.value(), 8);
}

void tst_NumberTranslator::savedSettings()
{
    NumberTranslator defaults;
    // An empty bag must yield the defaults, including limits of 1 and 10.
    defaults.readProperties(PropertyBag());
    QCOMPARE(defaults.factor(), 1.0f);
    QCOMPARE(defaults.max(), 10);
    QCOMPARE(defaults.min(), 1);
    QCOMPARE(defaults.increment(), 1);
    QVERIFY(defaults.isEnabled());

    NumberTranslator ntr;
    ntr.setFactor(0.059f);
    ntr.setDisplayFormat(QStringLiteral("##.0"));
    ntr.setMax(255);
    ntr.setMin(0);
    ntr.setIncrement(5);
    ntr.setToolTips(QStringLiteral("17093"));
    ntr.setEnabled(false);
    PropertyBag bag;
    ntr.writeProperties(bag);
    // The keys are compared in order and with their spelling. "Incriment" is the name in the bag,
    // so settings saved under it are found only by that same spelling.
    QCOMPARE(bag.keys(),
        (QStringList { QStringLiteral("Factor"), QStringLiteral("DisplayFormat"), QStringLiteral("Max"),
            QStringLiteral("Min"), QStringLiteral("Incriment"), QStringLiteral("ToolTips"),
            QStringLiteral("Enabled") }));
    // Reading into a second control shows that the settings come from the bag and not from the
    // control that wrote them.
    NumberTranslator back;
    back.readProperties(bag);
    QCOMPARE(back.factor(), 0.059f);
    QCOMPARE(back.displayFormat(), QStringLiteral("##.0"));
    QCOMPARE(back.max(), 255);
    QCOMPARE(back.min(), 0);
    QCOMPARE(back.increment(), 5);
    QCOMPARE(back.toolTips(), QStringLiteral("17093"));
    QVERIFY(!back.isEnabled());
}

void tst_NumberTranslator::registeredByProgId()
{
    QWidget host;
    QObject *created
        = ObjectRegistry::instance().create(QStringLiteral("KorvelActiveX.NumberTranslator"), &host);
    // The cast gives null both for a failed creation and for another class, so the test stops
    // before created is used. The host owns the new control and deletes it.
    QVERIFY(qobject_cast<NumberTranslator *>(created));
    QCOMPARE(created->parent(), &host);
}

QTEST_MAIN(tst_NumberTranslator)
#include "tst_NumberTranslator.moc"
