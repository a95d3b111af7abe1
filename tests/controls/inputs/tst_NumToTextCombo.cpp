/*
 * Checks a drop-down list that pairs texts with numbers and offers the chosen number as its value.
 * A write looks for an entry with that number, asks the edit handlers and selects it, while a
 * choice made in the inner combo box is notified only when that box loses the focus. A number that
 * no entry carries is held beside the unchanged selection. The tests send the focus event
 * themselves, so they do not depend on which window is active.
 */
#include "controls/inputs/NumToTextCombo.h"
#include "platform/binding/EditRequest.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>

namespace
{
// Fills the list the way the pages do: text, then number, one index at a time.
void fill(NumToTextCombo &combo, const QList<QPair<QString, int>> &items)
{
    // The text goes first because it creates the entry at index i, to which setItemData() then
    // gives the number.
    for (int i = 0; i < items.size(); ++i) {
        combo.setList(i, items.at(i).first);
        combo.setItemData(i, items.at(i).second);
    }
}
} // namespace

class tst_NumToTextCombo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyList();
    void writeSelectsFirstCarrier();
    void refusedCarrierTriesTheNext();
    void unknownNumberIgnored();
    void addItemKeepsTextOrder();
    void focusLossNotifiesSelection();
    void keepsListHeight();
};

void tst_NumToTextCombo::emptyList()
{
    NumToTextCombo combo;
    QSignalSpy notified(&combo, &NumToTextCombo::valueChanged);
    // With no entries at all the number is not held: the value stays 0. Compare
    // unknownNumberIgnored(), where the list has a selection.
    combo.setValue(3);
    QCOMPARE(combo.value(), 0);
    QCOMPARE(combo.listIndex(), -1);
    QCOMPARE(notified.count(), 0);
    QVERIFY(combo.isSorted());
}

void tst_NumToTextCombo::writeSelectsFirstCarrier()
{
    NumToTextCombo combo;
    fill(combo,
        { { QStringLiteral("Disabled"), 0 }, { QStringLiteral("Pulse"), 1 },
            { QStringLiteral("Steady"), 1 } });
    // A plain QComboBox selects the first item added to it; this list must stay without a
    // selection until something is written or chosen.
    QCOMPARE(combo.listIndex(), -1);
    QCOMPARE(combo.value(), 0);
    QStringList order;
    connect(&combo, &NumToTextCombo::clicked, this, [&] { order << QStringLiteral("Click"); });
    connect(&combo, &NumToTextCombo::valueChanged, this, [&] { order << QStringLiteral("Value"); });
    // Indexes 1 and 2 both carry the number 1, and the lower one wins. The click is raised before
    // the value is notified.
    combo.setValue(1);
    QCOMPARE(combo.listIndex(), 1);
    QCOMPARE(combo.value(), 1);
    QCOMPARE(order, (QStringList { QStringLiteral("Click"), QStringLiteral("Value") }));
}

void tst_NumToTextCombo::refusedCarrierTriesTheNext()
{
    NumToTextCombo combo;
    fill(combo,
        { { QStringLiteral("Disabled"), 0 }, { QStringLiteral("Pulse"), 1 },
            { QStringLiteral("Steady"), 1 } });
    int asked = 0;
    // The handler refuses the first request and allows the second. Pulse is therefore turned down
    // and Steady, the next entry with the number 1, is selected at index 2.
    const int handler
        = EditRequest::addHandler(&combo, [&asked](QObject *, const QString &) { return ++asked > 1; });
    combo.setValue(1);
    QCOMPARE(asked, 2);
    QCOMPARE(combo.listIndex(), 2);
    EditRequest::removeHandler(handler);
}

void tst_NumToTextCombo::unknownNumberIgnored()
{
    NumToTextCombo combo;
    fill(combo, { { QStringLiteral("A"), 4 }, { QStringLiteral("B"), 5 } });
    combo.setValue(5);
    // The spies start after the write of 5, so they count only what the unknown 9 causes.
    QSignalSpy notified(&combo, &NumToTextCombo::valueChanged);
    QSignalSpy clicked(&combo, &NumToTextCombo::clicked);
    combo.setValue(9);
    // The list shows what it showed, but the number is held, so that a
    // stored code no text carries is not replaced by the shown one.
    QCOMPARE(combo.listIndex(), 1);
    QCOMPARE(combo.value(), 9);
    QVERIFY(combo.isHoldingUnoffered());
    QCOMPARE(notified.count(), 0);
    QCOMPARE(clicked.count(), 0);
    // Losing the focus writes nothing back while the number is held.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(combo.comboBox(), &out);
    QCOMPARE(notified.count(), 0);
    QCOMPARE(combo.value(), 9);
}

void tst_NumToTextCombo::addItemKeepsTextOrder()
{
    NumToTextCombo combo;
    combo.addItem(QStringLiteral("Medium"));
    combo.addItem(QStringLiteral("High"));
    combo.addItem(QStringLiteral("Low"));
    // An index is given here, but "First" also sorts ahead of "High", so position 0 agrees with
    // the text order.
    combo.addItem(QStringLiteral("First"), 0);
    QCOMPARE(combo.list(0), QStringLiteral("First"));
    QCOMPARE(combo.list(1), QStringLiteral("High"));
    QCOMPARE(combo.list(2), QStringLiteral("Low"));
    QCOMPARE(combo.list(3), QStringLiteral("Medium"));
    QCOMPARE(combo.listIndex(), -1);
}

void tst_NumToTextCombo::focusLossNotifiesSelection()
{
    NumToTextCombo combo;
    fill(combo, { { QStringLiteral("A"), 4 }, { QStringLiteral("B"), 5 } });
    QSignalSpy notified(&combo, &NumToTextCombo::valueChanged);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(combo.comboBox(), &out);
    QCOMPARE(notified.count(), 0); // nothing selected: nothing happens
    combo.comboBox()->setCurrentIndex(1); // the operator's choice
    QCOMPARE(notified.count(), 0);
    // The choice made above becomes a notification only now; sendEvent() delivers at once, so the
    // count can be checked on the next line.
    QApplication::sendEvent(combo.comboBox(), &out);
    QCOMPARE(notified.count(), 1);
    QCOMPARE(combo.value(), 5);
}

void tst_NumToTextCombo::keepsListHeight()
{
    NumToTextCombo combo;
    const int listHeight = combo.comboBox()->sizeHint().height();
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    // The control's hint and policy are the list's, so a layout gives it the list's height.
    QCOMPARE(combo.sizeHint().height(), listHeight);
    QCOMPARE(combo.sizePolicy().verticalPolicy(), combo.comboBox()->sizePolicy().verticalPolicy());
    // The inner list takes the whole 150 pixels, so the control may not put margins around it.
    combo.resize(150, listHeight);
    QCOMPARE(combo.comboBox()->width(), 150);
}

QTEST_MAIN(tst_NumToTextCombo)
#include "tst_NumToTextCombo.moc"
