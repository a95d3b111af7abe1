/*
 * Checks a frame that offers the option buttons inside it as one number, the index given to the
 * selected button. The tests of that number share a helper that builds a frame with three such
 * buttons among other controls. They write a number and look at the buttons, or select a button
 * and read the number. A write first needs the consent of the edit handlers, and a number without
 * a button is held until the operator chooses.
 */
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/binding/EditRequest.h"
#include "platform/binding/PropertyBag.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// A frame like the pages': three option buttons with indexes 0 to 2, and a
// text box, a label and a check box beside them.
struct Frame {
    // The widgets are children of the frame, which deletes them, so the option pointers are valid
    // as long as this struct lives.
    Frame()
    {
        auto *layout = new QVBoxLayout(&frame);
        layout->addWidget(new QLabel(QStringLiteral("Delay"), &frame));
        layout->addWidget(new QLineEdit(&frame));
        for (int i = 0; i < 3; ++i) {
            options[i] = new QRadioButton(QStringLiteral("Option %1").arg(i), &frame);
            OptionFrame::setOptionIndex(options[i], i);
            layout->addWidget(options[i]);
        }
        layout->addWidget(new TFCheckbox(&frame));
    }
    OptionFrame frame;
    QRadioButton *options[3];
};

class tst_OptionFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void write_data();
    void write();
    void readsZeroWithoutSelection();
    void refusedEdit();
    void notifiesWhenShownAndOnOperatorChoice();
    void savedSettings();
};

void tst_OptionFrame::write_data()
{
    QTest::addColumn<int>("selected"); // -1: none before the write
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("value");
    QTest::newRow("index 1") << -1 << 1 << 1;
    QTest::newRow("index 0") << 2 << 0 << 0;
    // A negative number selects by its size without the sign: -2 gives 2, and -1, a stored "true",
    // gives 1.
    QTest::newRow("minus two selects 2") << 0 << -2 << 2;
    QTest::newRow("true selects 1") << 0 << -1 << 1;
    // The buttons stay as they were, and the number is held so that the
    // button left selected is not written back in its place.
    QTest::newRow("no such index keeps 2 selected, holds 7") << 2 << 7 << 7;
}

void tst_OptionFrame::write()
{
    QFETCH(int, selected);
    QFETCH(int, written);
    QFETCH(int, value);
    Frame f;
    // The starting button is selected before the spy exists, so only the write is counted.
    if (selected >= 0)
        f.options[selected]->setChecked(true);
    QSignalSpy notified(&f.frame, &OptionFrame::valueChanged);
    f.frame.setValue(written);
    QCOMPARE(notified.count(), 1); // also when nothing matched
    QCOMPARE(f.frame.value(), value);
    if (written == 7) {
        QVERIFY(f.options[2]->isChecked());
        // The operator's choice ends the held number.
        f.options[1]->click();
        QCOMPARE(f.frame.value(), 1);
    }
}

void tst_OptionFrame::readsZeroWithoutSelection()
{
    Frame f;
    // With nothing selected the value is 0, the same as for index 0, so the number alone cannot
    // tell the two apart.
    QCOMPARE(f.frame.value(), 0);
    f.options[0]->setChecked(true);
    QCOMPARE(f.frame.value(), 0);
    // Option buttons under one parent exclude each other, so this also clears button 0.
    f.options[2]->setChecked(true);
    QCOMPARE(f.frame.value(), 2);
}

void tst_OptionFrame::refusedEdit()
{
    Frame f;
    f.options[1]->setChecked(true);
    // This handler refuses all edits of the frame, so button 1 stays selected and nothing is
    // notified.
    const int handler = EditRequest::addHandler(&f.frame, [](QObject *, const QString &) { return false; });
    QSignalSpy notified(&f.frame, &OptionFrame::valueChanged);
    f.frame.setValue(2);
    QCOMPARE(f.frame.value(), 1);
    QCOMPARE(notified.count(), 0);
    EditRequest::removeHandler(handler);
}

void tst_OptionFrame::notifiesWhenShownAndOnOperatorChoice()
{
    Frame f;
    QSignalSpy notified(&f.frame, &OptionFrame::valueChanged);
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    // Showing the frame notifies at least once, with no exact count required. The spy is then
    // cleared so that the operator's click can be held to exactly one.
    QVERIFY(notified.count() >= 1);
    notified.clear();
    f.options[2]->click();
    QCOMPARE(notified.count(), 1);
    QCOMPARE(f.frame.value(), 2);
}

void tst_OptionFrame::savedSettings()
{
    OptionFrame fresh;
    // The name must be set before reading, because a bag without a caption makes the frame take
    // its object name as the caption.
    fresh.setObjectName(QStringLiteral("optfrArming"));
    fresh.readProperties(PropertyBag());
    QCOMPARE(fresh.caption(), QStringLiteral("optfrArming"));
    QVERIFY(fresh.isEnabled());

    fresh.setCaption(QStringLiteral("Arming type"));
    fresh.setEnabled(false);
    PropertyBag bag;
    fresh.writeProperties(bag);
    OptionFrame back;
    QSignalSpy caption(&back, &OptionFrame::captionChanged);
    back.readProperties(bag);
    QCOMPARE(back.caption(), QStringLiteral("Arming type"));
    QVERIFY(!back.isEnabled());
    // Reading the bag changes the caption once, and one notification must come of it.
    QCOMPARE(caption.count(), 1);
}

QTEST_MAIN(tst_OptionFrame)
#include "tst_OptionFrame.moc"
