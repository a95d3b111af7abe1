/*
 * Checks how input controls fare inside Qt layouts: their size hints, the room they get and how
 * they follow a parent's enabled state. Two tests share one table of factory functions, so a row
 * builds a fresh control under a parent that the test owns. One of them measures the control in a
 * form between two line edits; the other switches the group box around it off and on. A third test
 * opens real settings forms and measures named check boxes in them. Sizes are read after the
 * window is exposed, because a layout need not have placed its widgets before that.
 */
#include "controls/inputs/CheckedTextBox.h"
#include "controls/inputs/KorvelProgCadence.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/inputs/TFCheckbox.h"
#include "downloader/accounts/frmJobDefaults.h"
#include "downloader/accounts/frmLoadingSystemDefaults.h"
#include "platform/ui/NullableTimeEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using Factory = std::function<QWidget *(QWidget *parent)>;
// addColumn and QFETCH carry column values through Qt's meta-type system, so the function type has
// to be known to it.
Q_DECLARE_METATYPE(Factory)

// The input controls laid out by Qt's layouts: each has a size hint from its
// inner widgets, gets at least that much room in a form, and notifies its
// enabled state however it changes.
class tst_InputLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKindFitsInAForm_data();
    void everyKindFitsInAForm();
    void disabledFrameNotifies_data();
    void disabledFrameNotifies();
    void checkBoxesOfTheJobFormsAreVisible_data();
    void checkBoxesOfTheJobFormsAreVisible();

private:
    // Every kind, or only the kinds that notify enabled.
    void controls(bool notifyingOnly = false);
};

// Adds the "make" column as well as the rows, so a data function only calls this. The rows hold
// factories instead of widgets because the table is filled before the test runs, when the parent
// window does not exist yet.
void tst_InputLayout::controls(bool notifyingOnly)
{
    QTest::addColumn<Factory>("make");
    QTest::newRow("TFCheckbox") << Factory([](QWidget *p) {
        auto *box = new TFCheckbox(p);
        box->setCaption(QStringLiteral("Phone &attached to the panel"));
        return box;
    });
    QTest::newRow("NumToTextCombo") << Factory([](QWidget *p) {
        auto *list = new NumToTextCombo(p);
        list->setItems({ { 0, QStringLiteral("OFF") }, { 1, QStringLiteral("Zone one hundred") } });
        return list;
    });
    QTest::newRow("NumberTranslator") << Factory([](QWidget *p) { return new NumberTranslator(p); });
    QTest::newRow("PartitionControl") << Factory([](QWidget *p) { return new PartitionControl(p); });
    // The frame's option buttons and layout are supplied here; the layout is what gives the frame
    // its size hint.
    QTest::newRow("OptionFrame") << Factory([](QWidget *p) {
        auto *frame = new OptionFrame(p);
        frame->setCaption(QStringLiteral("Strobe"));
        auto *layout = new QVBoxLayout(frame);
        layout->addWidget(new QRadioButton(QStringLiteral("None"), frame));
        layout->addWidget(new QRadioButton(QStringLiteral("Synchronised"), frame));
        return frame;
    });
    // The kinds below get the form test only. A kind whose enabledChanged signal is to be tested
    // must be added above this line.
    if (notifyingOnly)
        return;
    QTest::newRow("KorvelProgCadence") << Factory([](QWidget *p) { return new KorvelProgCadence(p); });
    QTest::newRow("CheckedTextBox") << Factory([](QWidget *p) { return new CheckedTextBox(p); });
    QTest::newRow("NullableTimeEdit") << Factory([](QWidget *p) { return new NullableTimeEdit(p); });
}

void tst_InputLayout::everyKindFitsInAForm_data()
{
    controls();
}

void tst_InputLayout::everyKindFitsInAForm()
{
    QFETCH(Factory, make);
    QWidget window;
    auto *form = new QFormLayout(&window);
    form->addRow(QStringLiteral("Before"), new QLineEdit(&window));
    QWidget *control = make(&window);
    form->addRow(QStringLiteral("Control"), control);
    form->addRow(QStringLiteral("After"), new QLineEdit(&window));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize hint = control->sizeHint();
    // A plain QWidget without a layout has the hint -1 x -1, so the floor of 16 catches a control
    // that passes on no hint from its contents.
    QVERIFY2(hint.height() >= 16 && hint.width() >= 16,
        qPrintable(QStringLiteral("%1 x %2").arg(hint.width()).arg(hint.height())));
    QVERIFY(control->height() >= hint.height());
    QVERIFY(control->width() >= control->minimumSizeHint().width());
    // Its inner widgets fill it: nothing is cut off or left at zero size.
    for (QWidget *child : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // isVisibleTo() ignores whether the window is shown and skips only children that are
        // hidden within the control, which may rightly have no size.
        if (child->isVisibleTo(control))
            QVERIFY2(child->height() > 0 && child->width() > 0, qPrintable(child->metaObject()->className()));
    }
}

void tst_InputLayout::disabledFrameNotifies_data()
{
    controls(true);
}

void tst_InputLayout::disabledFrameNotifies()
{
    QFETCH(Factory, make);
    QGroupBox frame;
    auto *layout = new QVBoxLayout(&frame);
    QWidget *control = make(&frame);
    layout->addWidget(control);
    // The text form of a signal is used because the factories return plain QWidget pointers, and
    // QWidget has no enabledChanged. The leading 2 is what Qt's SIGNAL() macro puts before a
    // signature.
    QSignalSpy spy(control, "2enabledChanged()");
    // Only the parent is disabled here. Qt passes the state down to the control without calling
    // the control's own setEnabled(), and the notification must come all the same.
    frame.setEnabled(false);
    QVERIFY(!control->isEnabled());
    QCOMPARE(control->property("enabled").toBool(), false);
    QVERIFY(spy.count() >= 1);
    // The number of notifications per switch is left open, so the count so far is the baseline for
    // enabling.
    const int after = int(spy.count());
    frame.setEnabled(true);
    QVERIFY(control->isEnabled());
    QVERIFY(spy.count() > after);
    control->setEnabled(false);
    QVERIFY(!control->isEnabled());
}

void tst_InputLayout::checkBoxesOfTheJobFormsAreVisible_data()
{
    // "form" selects the window class and "box" is the object name that findChild() looks up.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("box");
    QTest::newRow("Setup System: auto create") << "system"
                                               << "chkAutoCreate";
    QTest::newRow("Job Defaults: clear history") << "job"
                                                 << "chkClearEventBuffer";
    QTest::newRow("Job Defaults: early call") << "job"
                                              << "chkAllowEarlyCallin";
}

void tst_InputLayout::checkBoxesOfTheJobFormsAreVisible()
{
    QFETCH(QString, form);
    QFETCH(QString, box);
    std::unique_ptr<QWidget> window;
    // A form name other than "system" opens the job defaults.
    if (form == QLatin1String("system"))
        window = std::make_unique<frmLoadingSystemDefaults>();
    else
        window = std::make_unique<frmJobDefaults>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The job forms open their advanced part with "Advancd".
    if (auto *advanced = window->findChild<QPushButton *>(QStringLiteral("cmdAdvanced")))
        advanced->click();
    // The lookup needs both the name and the type to match; a box of another class gives null and
    // stops the test here. It comes after the click because isVisible() also requires all the
    // parents to be shown.
    auto *control = window->findChild<TFCheckbox *>(box);
    QVERIFY(control);
    QVERIFY(control->isVisible());
    QVERIFY(control->height() >= control->sizeHint().height());
    // The width is compared with the inner check box's hint, which includes its caption, so a
    // caption cut off by a narrow control fails.
    QVERIFY(control->width() >= control->checkBox()->sizeHint().width());
    QVERIFY(control->checkBox()->height() >= control->checkBox()->sizeHint().height());
    // For a person to look at: KORVEL_SCREENSHOT_DIR=<folder> saves the form.
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    // The name joins form and box, for example job-chkClearEventBuffer.png. The folder must
    // already exist: save() does not create it, and a failed save fails the test.
    if (!folder.isEmpty())
        QVERIFY(window->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, form, box)));
}

QTEST_MAIN(tst_InputLayout)
#include "tst_InputLayout.moc"
