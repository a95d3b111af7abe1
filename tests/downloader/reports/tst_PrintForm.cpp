/*
 * Drives the account printing form against one account database and checks what it previews,
 * prints, writes to its text file and says in message boxes. The database is filled once in
 * initTestCase and shared, while the first form() call in a test builds a new form and data
 * source, which cleanup closes. A test sets boxes and filters through the form's accessors, runs
 * the dispatcher, then reads the outcome from ModalCloser's captions,
 * ReportOutput::printedDocuments() and m_boxes. A message box that a test expects must be compared
 * and then cleared, because cleanup fails on any text left in m_boxes.
 */
#include "ReportsTestSupport.h"
#include "common/Operator.h"
#include "downloader/reports/PrintForm.h"
#include "downloader/reports/frmShowtext.h"
#include "platform/ui/FixedDialog.h"
#include "platform/ui/ReportOutput.h"
#include "support/OperatorRow.h"
#include "support/ScriptedMessageBoxService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

// The printing form: its boxes and history filter, and the dispatcher that
// runs the chosen reports in box order, previewed or printed, then the
// programmable-output text file.
class tst_PrintForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once, then init and cleanup around each test function and around
    // each row of a data-driven one, so every row below also starts with a new form and no boxes.
    void initTestCase();
    void init();
    void cleanup();

    void boxesAndCaption();
    void historyBoxShowsTheFilter();
    void partitionAndTypeLists();
    void viewOpensPreviewsInBoxOrderThenTheText();
    void nothingTickedOnlyEmptiesTheFile();
    void printSendsEachReportAndEmptiesTheFile();
    void printWithoutPrinterSaysSo();
    void aFailedPrintIsToldOnce_data();
    void aFailedPrintIsToldOnce();
    void closesOnlyThroughItsButtons();
    void eventMaskPrintAsksFirst_data();
    void eventMaskPrintAsksFirst();
    void historyFilter_data();
    void historyFilter();
    void systemReportByAuthority_data();
    void systemReportByAuthority();
    void viewClosesTheWindow();
    void aFailingReportDoesNotStopTheOthers();
    void unwritableTextFileIsReported();
    void tabReachesEveryControl();
    void runOpensTheFormForTheAccount();

private:
    // Gives the same form on every call within a test, so boxes ticked through one call are still
    // ticked at the next.
    PrintForm *form();

    // Lives from init to cleanup. It has to exist before the form is used, since the boxes a
    // report raises are answered and recorded here.
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    // Declared before m_print: members are destroyed in reverse order, so the form and its data
    // source go before the database they read.
    std::unique_ptr<ReportAccountDatabase> m_db;
    AccountPrintForm m_print;
    // One folder for the whole run, removed with the test object. printWithoutPrinterSaysSo and
    // aFailedPrintIsToldOnce switch away from it, and init switches back.
    QTemporaryDir m_printed;
};

void tst_PrintForm::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_db = std::make_unique<ReportAccountDatabase>();
    // Both operators get the password that systemReportByAuthority enters, so the authority
    // number, 85 or 170, is what decides what the System report shows them.
    for (const auto &[login, authority] : { std::pair { "clerk", 85 }, std::pair { "master", 170 } }) {
        insertOperator(m_db->connection(), QString::fromLatin1(login), QStringLiteral("secret"),
            QString::fromLatin1(login), authority);
    }
    // History events on 1, 2 and 3 March, and one without a date.
    m_db->clear(QStringLiteral("tblHistoryBuffer"));
    // The value lists below match these names by position. AccountId is missing because insert()
    // puts it in front of both the names and the values.
    const QStringList columns { "EventNumber", "Date", "PartitionNumber", "GeneralType", "SpecificType",
        "SensorOrUnitNumber", "UserId", "Misc", "StatusFlags", "IsValid" };
    // Events 1 and 4 differ in number and date alone, so a filter that keeps one and drops the
    // other does so by date. The dates are at midnight, which matters at the edges of a range.
    m_db->insert(QStringLiteral("tblHistoryBuffer"), columns,
        { 1, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 0, 1, 1, 12, 65535, 0, 0x80, -1 });
    // Events 2 and 3 share 2 March but not the partition: 255 shows as "System" in the report, 0
    // as "1".
    m_db->insert(QStringLiteral("tblHistoryBuffer"), columns,
        { 2, QDateTime(QDate(2024, 3, 2), QTime(0, 0)), 255, 15, 2, 65535, 65535, 0, 0, -1 });
    m_db->insert(QStringLiteral("tblHistoryBuffer"), columns,
        { 3, QDateTime(QDate(2024, 3, 2), QTime(0, 0)), 0, 13, 0, 65535, 65535, 2, 0, -1 });
    m_db->insert(QStringLiteral("tblHistoryBuffer"), columns,
        { 4, QDateTime(QDate(2024, 3, 3), QTime(0, 0)), 0, 1, 1, 12, 65535, 0, 0x80, -1 });
    // Event 5 would pass the partition 1 and the alarm filters by its other values. It is in none
    // of the expected lists, so an event without a date must drop out.
    m_db->insert(
        QStringLiteral("tblHistoryBuffer"), columns, { 5, QVariant(), 0, 1, 1, 12, 65535, 0, 0x80, -1 });
}

// Tests compare printedDocuments() with exact counts, so each must begin with an empty list.
// Setting the folder again is the one ReportOutput call made between tests.
void tst_PrintForm::init()
{
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    ReportOutput::setPrintFolder(m_printed.path());
}

void tst_PrintForm::cleanup()
{
    // Closing the form here, not in init, means that the next form() call builds a new one with
    // unticked boxes and default dates.
    m_print.close();
    ReportOutput::setPrintFolder({});
    // The texts are copied and the service destroyed before the comparison, because QCOMPARE
    // returns from the function when it fails and would skip anything after it.
    const QStringList boxes = m_boxes->texts();
    m_boxes.reset();
    QCOMPARE(boxes, QStringList());
}

// The form and its data source are made at the first call after cleanup; later calls return the
// pointer already held by m_print.
PrintForm *tst_PrintForm::form()
{
    return m_print.open(*m_db);
}

void tst_PrintForm::boxesAndCaption()
{
    PrintForm *f = form();
    QCOMPARE(f->windowTitle(), QStringLiteral("Account Printing"));
    // box() takes the same number as the report order, so these two lines tie positions 11 and 12
    // to their texts. Moving a box in the enum changes both this and the order of printing.
    QCOMPARE(f->box(11)->text(), QStringLiteral("Progammable Outputs"));
    QCOMPARE(f->box(12)->text(), QStringLiteral("Programmable Authority Levels"));
    for (int i = 0; i < PrintForm::BoxCount; ++i)
        QVERIFY(!f->box(i)->isChecked());
    QCOMPARE(f->accountText(), ReportAccount);
    // The range starts at the earliest date the control accepts and ends today, so an untouched
    // filter lets the March 2024 events through.
    QCOMPARE(f->startDate()->date(), QDate(1999, 1, 1));
    QCOMPARE(f->endDate()->date(), QDate::currentDate());
    QCOMPARE(f->startDate()->minimumDate(), QDate(1999, 1, 1));
}

// The filter must follow the history box alone. Zones is therefore clicked once while the filter
// is shown and once while it is hidden, and neither click may change it.
void tst_PrintForm::historyBoxShowsTheFilter()
{
    PrintForm *f = form();
    // isVisible() is false for any child of a hidden window, so without showing the form the later
    // checks for a visible filter could not pass.
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QVERIFY(!f->historyOptions()->isVisible());
    // A check box takes a click on its indicator and text alone, while QTest aims at the middle of
    // the widget by default. The point near the left edge hits the indicator whatever the width of
    // the box.
    QTest::mouseClick(f->box(PrintForm::HistoryBuffer), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(f->historyOptions()->isVisible());
    QTest::mouseClick(f->box(PrintForm::Zones), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(f->historyOptions()->isVisible());
    QTest::mouseClick(f->box(PrintForm::HistoryBuffer), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(!f->historyOptions()->isVisible());
    QTest::mouseClick(f->box(PrintForm::Zones), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(!f->historyOptions()->isVisible());
}

void tst_PrintForm::partitionAndTypeLists()
{
    PrintForm *f = form();
    QComboBox *partitions = f->partitionList();
    // Four entries: "All", the two partitions and "System".
    QCOMPARE(partitions->count(), 4); // the fixture's two partitions
    QCOMPARE(partitions->itemText(0), QStringLiteral("All"));
    // The filter works with the item data, not the text. The data is the stored partition number,
    // which counts from 0, so "1" carries 0; 254 stands for no restriction and 255 for system
    // events.
    QCOMPARE(partitions->itemData(0).toInt(), 254);
    QCOMPARE(partitions->itemText(1), QStringLiteral("1"));
    QCOMPARE(partitions->itemData(1).toInt(), 0);
    QCOMPARE(partitions->itemData(2).toInt(), 1);
    QCOMPARE(partitions->itemText(3), QStringLiteral("System"));
    QCOMPARE(partitions->itemData(3).toInt(), 255);
    QCOMPARE(partitions->currentIndex(), 0);
    QComboBox *types = f->generalTypeList();
    QCOMPARE(types->count(), 21);
    // The first entry carries 100, outside the type codes that follow. Position 20 carries 19, one
    // less than its place, and in historyFilter position 2 likewise picks the events of general
    // type 1.
    QCOMPARE(types->itemData(0).toInt(), 100);
    QCOMPARE(types->itemText(20), QStringLiteral("System Test"));
    QCOMPARE(types->itemData(20).toInt(), 19);
}

void tst_PrintForm::viewOpensPreviewsInBoxOrderThenTheText()
{
    PrintForm *f = form();
    // Ticked out of order on purpose: the previews must come in box order, not in the order of
    // ticking.
    for (int box : { PrintForm::ProgrammableOutputs, PrintForm::Zones, PrintForm::CustomerData,
             PrintForm::Buddy, PrintForm::Partition })
        f->box(box)->setChecked(true);
    ModalCloser closer;
    QString shownText;
    // The closer calls this once for each new window, just before it shuts it. The text has to be
    // copied here, as the window is no longer open when PrintSelectedReports returns. The cast
    // gives null for the report previews, which leaves shownText alone.
    closer.onWindow = [&shownText](QWidget *window) {
        if (auto *text = qobject_cast<frmShowtext *>(window))
            shownText = text->textBox()->toPlainText();
    };
    f->PrintSelectedReports(true);
    const QString suffix = QStringLiteral(" For Account #") + ReportAccount;
    // The programmable outputs box is number 11, before Buddy, yet its window comes last: the text
    // file is shown after all the report previews.
    QCOMPARE(closer.captions,
        QStringList({ "Customer" + suffix, "Partitions" + suffix, "Zones" + suffix, "Buddy" + suffix,
            "Account " + ReportAccount + " Programable outputs" }));
    QVERIFY(shownText.startsWith(QStringLiteral("\t\t\t\t\t\t\t   Account # ") + ReportAccount));
    QVERIFY(ReportOutput::printedDocuments().isEmpty());
}

void tst_PrintForm::nothingTickedOnlyEmptiesTheFile()
{
    // Old content is put in the file first, so that a size of 0 at the end proves it was emptied.
    QFile old(PrintForm::reportTextPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier report");
    old.close();
    // No window is expected, but if one did open the closer would record and shut it, and the test
    // would fail instead of waiting for a user.
    ModalCloser closer;
    form()->PrintSelectedReports(true);
    form()->PrintSelectedReports(false);
    QVERIFY(closer.captions.isEmpty());
    QVERIFY(ReportOutput::printedDocuments().isEmpty());
    // QFileInfo gives size 0 for a missing file as well, so the file's existence is checked
    // separately.
    QVERIFY(QFile::exists(PrintForm::reportTextPath()));
    QCOMPARE(QFileInfo(PrintForm::reportTextPath()).size(), 0);
}

void tst_PrintForm::printSendsEachReportAndEmptiesTheFile()
{
    PrintForm *f = form();
    // LEDs is ticked before System, but System must come out first, as the order of the printed
    // names below shows.
    f->box(PrintForm::Led)->setChecked(true);
    f->box(PrintForm::System)->setChecked(true);
    ModalCloser closer;
    f->PrintSelectedReports(false);
    QVERIFY(closer.captions.isEmpty());
    const QList<ReportOutput::PrintedDocument> printed = ReportOutput::printedDocuments();
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.at(0).name, "System For Account #" + ReportAccount);
    QCOMPARE(printed.at(1).name, "LEDs For Account #" + ReportAccount);
    QVERIFY(printed.at(0).pages >= 3);
    QFile pdf(printed.at(0).path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF"));
    // Neither report writes to the text file, so it is left with no content when the programmable
    // outputs box is not ticked.
    QCOMPARE(QFileInfo(PrintForm::reportTextPath()).size(), 0);

    // With the text box the file is printed too, line by line.
    f->box(PrintForm::ProgrammableOutputs)->setChecked(true);
    f->box(PrintForm::Led)->setChecked(false);
    f->box(PrintForm::System)->setChecked(false);
    f->PrintSelectedReports(false);
    // The list grows across calls within one test: the two reports from the first call and now the
    // text file, which is printed under its file name.
    QCOMPARE(ReportOutput::printedDocuments().size(), 3);
    QCOMPARE(ReportOutput::printedDocuments().last().name, QStringLiteral("ReportTemp.txt"));
    QVERIFY(QFileInfo(PrintForm::reportTextPath()).size() > 0);
}

void tst_PrintForm::printWithoutPrinterSaysSo()
{
    // Taking away the folder set by init sends the output to the computer's default printer. On a
    // machine that has one the test must skip, or it would print on paper.
    ReportOutput::setPrintFolder({});
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a printer is installed on this computer");
    PrintForm *f = form();
    f->box(PrintForm::Buddy)->setChecked(true);
    f->box(PrintForm::Led)->setChecked(true);
    f->box(PrintForm::ProgrammableOutputs)->setChecked(true);
    f->PrintSelectedReports(false);
    // Told once, not once for each report.
    QCOMPARE(m_boxes->texts(), QStringList { ReportOutput::noPrinterText() });
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Critical);
    // The text file is written whether or not it can be printed, so its content is there even
    // after the failure.
    QVERIFY(QFileInfo(PrintForm::reportTextPath()).size() > 0);
    m_boxes->clear();
}

void tst_PrintForm::aFailedPrintIsToldOnce_data()
{
    QTest::addColumn<QList<int>>("boxes");
    QTest::addColumn<QString>("title"); // of the one message
    const QString suffix = QStringLiteral(" For Account #") + ReportAccount;
    // This list includes the event mask box, whose printing normally asks a question first. The
    // test allows one message in all, so once the first report has failed that question must not
    // appear.
    QList<int> every;
    for (int i = 0; i < PrintForm::BoxCount; ++i)
        every.append(i);
    QTest::newRow("one report") << QList<int> { PrintForm::Buddy } << "Buddy" + suffix;
    // The title names the first failing report in box order, not in the order given: of LEDs,
    // System and Buddy, System comes first.
    QTest::newRow("three reports") << QList<int> { PrintForm::Led, PrintForm::System, PrintForm::Buddy }
                                   << "System" + suffix;
    // The programmable outputs box has a lower number than LEDs, but the text is printed after the
    // reports, so the message carries the title of the LEDs report.
    QTest::newRow("a report and the text")
        << QList<int> { PrintForm::ProgrammableOutputs, PrintForm::Led } << "LEDs" + suffix;
    QTest::newRow("the text alone") << QList<int> { PrintForm::ProgrammableOutputs } << "Printing File...";
    QTest::newRow("every box") << every << "Customer" + suffix;
}

void tst_PrintForm::aFailedPrintIsToldOnce()
{
    QFETCH(QList<int>, boxes);
    QFETCH(QString, title);
    // A printer that cannot take any document: its folder cannot be made.
    QTemporaryDir dir;
    // An ordinary file stands where the parent folder should be, so "file/printer" cannot be
    // created by any user, whatever their rights. Removing permissions would not stop the
    // superuser.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ReportOutput::setPrintFolder(blocker + QStringLiteral("/printer"));

    PrintForm *f = form();
    for (int box : boxes)
        f->box(box)->setChecked(true);
    f->PrintSelectedReports(false);
    // One message for the whole run, however many boxes are ticked, and no document in the list.
    QCOMPARE(m_boxes->messageBoxes().size(), 1);
    QCOMPARE(m_boxes->last().title, title);
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Critical);
    QVERIFY(m_boxes->last().text.contains(QStringLiteral("could not be written")));
    QVERIFY(ReportOutput::printedDocuments().isEmpty());
    // The text file is still written for the text box.
    QCOMPARE(
        QFileInfo(PrintForm::reportTextPath()).size() > 0, boxes.contains(PrintForm::ProgrammableOutputs));
    m_boxes->clear();
}

void tst_PrintForm::closesOnlyThroughItsButtons()
{
    PrintForm *f = form();
    QCOMPARE(f->windowFlags(), FixedDialog::windowFlags());
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(f->minimumSize(), f->maximumSize());
    // open() returns at once, where exec() would hold the test until the form closes.
    f->open();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCloseEvent fromTitleBar;
    // Qt marks events from the window system as spontaneous and those from the program as not.
    // This mark makes the event look like a click on the title bar's close button.
    QSpontaneKeyEvent::setSpontaneous(&fromTitleBar);
    // sendEvent() would clear the spontaneous mark, so the event is handed to notify() directly.
    qApp->notify(f, &fromTitleBar);
    QVERIFY(!fromTitleBar.isAccepted());
    QVERIFY(f->isVisible());
    f->showMinimized();
    // The form must bring itself back after being minimized. That may take a few turns of the
    // event loop, hence the check that keeps trying.
    QTRY_VERIFY(!(f->windowState() & Qt::WindowMinimized));
    QVERIFY(f->isVisible());
    f->cancelButton()->click();
    QVERIFY(!f->isVisible());
    QCOMPARE(f->result(), int(QDialog::Rejected));
}

void tst_PrintForm::eventMaskPrintAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("printed");
    const QString suffix = QStringLiteral(" For Account #") + ReportAccount;
    QTest::newRow("yes") << int(MessageBoxService::Yes)
                         << QStringList({ "Reproting Mask" + suffix, "Alarm Priority" + suffix });
    // Answering No leaves out the event mask report alone; the alarm priority report after it is
    // still printed.
    QTest::newRow("no") << int(MessageBoxService::No) << QStringList({ "Alarm Priority" + suffix });
}

void tst_PrintForm::eventMaskPrintAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, printed);
    PrintForm *f = form();
    f->box(PrintForm::EventMask)->setChecked(true);
    f->box(PrintForm::AlarmPriority)->setChecked(true);
    // The answer has to be queued before printing starts, because the question is asked and
    // answered inside PrintSelectedReports.
    m_boxes->queueAnswer(answer);
    f->PrintSelectedReports(false);
    QCOMPARE(m_boxes->texts(),
        QStringList {
            QStringLiteral("This report can contain up to 137 pages, do you want to print them all?") });
    QCOMPARE(m_boxes->last().buttons(), MessageBoxService::YesNo);
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Question);
    QStringList names;
    for (const ReportOutput::PrintedDocument &document : ReportOutput::printedDocuments())
        names.append(document.name);
    QCOMPARE(names, printed);
    m_boxes->clear();
}

void tst_PrintForm::historyFilter_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("partitionIndex");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QList<int>>("events");
    QTest::addColumn<QStringList>("partitions");
    // Both ends are exclusive for these midnight dates: 1 to 3 March drops events 1 and 4, which
    // lie exactly on the ends, and keeps 2 and 3. By the same rule a range from 2 March to 2 March
    // holds nothing.
    QTest::newRow("1 to 3 March") << QDate(2024, 3, 1) << QDate(2024, 3, 3) << 0 << 0 << QList<int> { 2, 3 }
                                  << QStringList { "System", "1" };
    QTest::newRow("one day") << QDate(2024, 3, 2) << QDate(2024, 3, 2) << 0 << 0 << QList<int>()
                             << QStringList();
    QTest::newRow("system") << QDate(2024, 2, 1) << QDate(2024, 4, 1) << 3 << 0 << QList<int> { 2 }
                            << QStringList { "System" };
    // Position 1 carries partition number 0, which events 1, 3 and 4 have. Event 5 has it too but
    // lacks a date.
    QTest::newRow("partition 1") << QDate(2024, 2, 1) << QDate(2024, 4, 1) << 1 << 0 << QList<int> { 1, 3, 4 }
                                 << QStringList { "1", "1", "1" };
    // Position 2 in the type list picks general type 1, so the schedule event 3 drops out although
    // it is in the same partition and range.
    QTest::newRow("alarms") << QDate(2024, 2, 1) << QDate(2024, 4, 1) << 0 << 2 << QList<int> { 1, 4 }
                            << QStringList { "1", "1" };
}

void tst_PrintForm::historyFilter()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, partitionIndex);
    QFETCH(int, typeIndex);
    QFETCH(QList<int>, events);
    QFETCH(QStringList, partitions);
    PrintForm *f = form();
    f->startDate()->setDate(start);
    f->endDate()->setDate(end);
    f->partitionList()->setCurrentIndex(partitionIndex);
    f->generalTypeList()->setCurrentIndex(typeIndex);
    // buildReport reads the filter controls directly, so the history box need not be ticked yet.
    const BuiltReport report = f->buildReport(PrintForm::HistoryBuffer);
    QList<int> numbers;
    QStringList shown;
    for (int row = 0; row < report.table.rowCount(); ++row) {
        numbers.append(report.table.value(row, QStringLiteral("EventNumber")).toInt());
        shown.append(report.table.displayText(row, QStringLiteral("PartitionNumber")));
    }
    // Comes before the loop below, which picks its checks by event number. If the numbers are
    // wrong, QCOMPARE leaves the function here.
    QCOMPARE(numbers, events);
    QCOMPARE(shown, partitions);
    for (int row = 0; row < report.table.rowCount(); ++row) {
        // Each event's text line and types, from the shared event tables.
        switch (numbers.at(row)) {
        // Stored sensor 12 appears in the text as it is, and the codes 1 and 1 turn into "Alarm"
        // and "Fire". Event 4 has the same codes and falls to the default branch.
        case 1:
            QCOMPARE(report.table.displayText(row, QStringLiteral("Text")), QStringLiteral("Zone #12 "));
            QCOMPARE(report.table.displayText(row, QStringLiteral("SpecificType")), QStringLiteral("Fire"));
            QCOMPARE(report.table.displayText(row, QStringLiteral("GeneralType")), QStringLiteral("Alarm"));
            QCOMPARE(report.table.displayText(row, QStringLiteral("Date")), QStringLiteral("3/1/2024"));
            break;
        case 3:
            QCOMPARE(report.table.displayText(row, QStringLiteral("Text")), QStringLiteral("Schedule #3"));
            break;
        case 2:
            QCOMPARE(report.table.displayText(row, QStringLiteral("Text")), QString());
            QCOMPARE(report.table.displayText(row, QStringLiteral("SpecificType")),
                QStringLiteral("Main Low Battery"));
            break;
        default:
            break;
        }
    }

    // Printed: the box when nothing passes, then the empty report all the same.
    f->box(PrintForm::HistoryBuffer)->setChecked(true);
    f->PrintSelectedReports(false);
    // One document in every case, with or without events. The message box is additional and does
    // not cancel the printing.
    QCOMPARE(ReportOutput::printedDocuments().size(), 1);
    if (events.isEmpty()) {
        QCOMPARE(m_boxes->texts(),
            QStringList { QStringLiteral(
                "No data fulfills the current filter properties. Try again with less specific filters") });
        QCOMPARE(m_boxes->last().title, QStringLiteral("No History Data"));
        QCOMPARE(m_boxes->last().icon(), MessageBoxService::NoIcon);
        m_boxes->clear();
    }
}

void tst_PrintForm::systemReportByAuthority_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("seesCodes");
    QTest::newRow("operator 85") << "clerk" << false;
    QTest::newRow("master 170") << "master" << true;
    // Here the form is given no operator at all, which must hide the codes just as too low an
    // authority does.
    QTest::newRow("nobody") << "" << false;
}

void tst_PrintForm::systemReportByAuthority()
{
    QFETCH(QString, login);
    QFETCH(bool, seesCodes);
    auto op = std::make_shared<Operator>();
    op->setConnection(m_db->connection());
    op->setLoginName(login);
    op->setPassword(QStringLiteral("secret"));
    PrintForm *f = form();
    if (!login.isEmpty())
        f->setCurrentOperator(op);
    const BuiltReport report = f->buildReport(PrintForm::System);
    const QString dealer = report.table.displayText(0, QStringLiteral("DealerAccessCode"));
    const QString downloader = report.table.displayText(0, QStringLiteral("DownLoaderAccessCode"));
    // The expected code is read straight from the table, so the test holds whatever code the
    // fixture stores.
    const QString stored = m_db->connection()
                               .scalar(QStringLiteral("SELECT \"DealerAccessCode\" FROM \"tblSystem\" WHERE "
                                                      "\"AccountId\" = ?"),
                                   { m_db->accountId })
                               .toString();
    if (seesCodes) {
        QCOMPARE(dealer, stored);
        QVERIFY(downloader != QStringLiteral("Inadequate authority"));
    } else {
        QCOMPARE(dealer, QStringLiteral("Inadequate authority"));
        QCOMPARE(downloader, QStringLiteral("Inadequate authority"));
    }
    // The rest of the report is the same for everyone.
    QCOMPARE(report.table.displayText(0, QStringLiteral("PartitionCount")), QStringLiteral("2"));
}

void tst_PrintForm::viewClosesTheWindow()
{
    PrintForm *f = form();
    f->box(PrintForm::Buddy)->setChecked(true);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QSignalSpy accepted(f, &QDialog::accepted);
    ModalCloser closer;
    // The click is queued so that it runs inside the waiting loop below. Called directly, it would
    // run the whole preview before qWaitFor began.
    QTimer::singleShot(0, f->viewButton(), &QPushButton::click);
    QVERIFY(QTest::qWaitFor([&] { return accepted.count() == 1; }));
    // The form is opened with show() and is not listed; the closer recorded just the preview.
    QCOMPARE(closer.captions, QStringList { "Buddy For Account #" + ReportAccount });
    QVERIFY(!f->isVisible());
    QVERIFY(f->viewButton()->isEnabled());
}

void tst_PrintForm::aFailingReportDoesNotStopTheOthers()
{
    // A database of its own, because dropping a table from m_db would break the tests that follow.
    ReportAccountDatabase broken;
    broken.connection().exec(QStringLiteral("DROP TABLE \"tblLED\""));
    auto given = broken.openDataSource();
    PrintForm f;
    f.setDataSource(given.get());
    // LEDs comes before Buddy in box order, so the failing report runs first and the printed Buddy
    // report proves that the run went on.
    f.box(PrintForm::Led)->setChecked(true);
    f.box(PrintForm::Buddy)->setChecked(true);
    f.PrintSelectedReports(false);
    QCOMPARE(m_boxes->messageBoxes().size(), 1);
    QVERIFY(m_boxes->last().text.startsWith(QStringLiteral("Error # ")));
    QCOMPARE(ReportOutput::printedDocuments().size(), 1);
    QCOMPARE(ReportOutput::printedDocuments().first().name, "Buddy For Account #" + ReportAccount);
    m_boxes->clear();
}

void tst_PrintForm::unwritableTextFileIsReported()
{
    // A folder in the file's place: no one can write it, the superuser neither.
    const QString path = PrintForm::reportTextPath();
    // Earlier tests leave a text file at this path, and mkdir fails while it is there.
    QFile::remove(path);
    QVERIFY(QDir().mkdir(path));
    // A failed check returns early, so the folder is removed by a guard. If it stayed, later tests
    // could not write their text file.
    const auto restore = qScopeGuard([&] { QDir().rmdir(path); });
    PrintForm *f = form();
    f->box(PrintForm::ProgrammableOutputs)->setChecked(true);
    ModalCloser closer;
    f->PrintSelectedReports(true);
    QVERIFY(closer.captions.isEmpty()); // no empty text window
    QCOMPARE(m_boxes->messageBoxes().size(), 1);
    QVERIFY(m_boxes->last().text.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Critical);
    m_boxes->clear();
}

void tst_PrintForm::tabReachesEveryControl()
{
    PrintForm *f = form();
    f->box(PrintForm::HistoryBuffer)->setChecked(true);
    // A hidden control cannot take the focus, so the filter is shown explicitly before its dates
    // and lists are looked for.
    f->historyOptions()->show();
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // focusWidget() is null while no window of the program is active, and the loop sends its keys
    // to that widget.
    QApplication::setActiveWindow(f);
    f->box(0)->setFocus();
    QSet<QWidget *> reached;
    // Tab goes back to the first control after the last, so spare presses just visit controls
    // again, and the set ignores the repeats.
    for (int i = 0; i < 40; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (int i = 0; i < PrintForm::BoxCount; ++i)
        QVERIFY2(reached.contains(f->box(i)), qPrintable(f->box(i)->text()));
    for (QWidget *w : QList<QWidget *> { f->startDate(), f->endDate(), f->partitionList(),
             f->generalTypeList(), f->viewButton(), f->printButton(), f->cancelButton() })
        QVERIFY2(reached.contains(w), qPrintable(w->objectName()));
    // The window fits a 1024 x 768 screen.
    QVERIFY(f->frameGeometry().width() <= 1024 && f->frameGeometry().height() <= 768);
}

void tst_PrintForm::runOpensTheFormForTheAccount()
{
    // As the account manager's Print does: Customer, Zones and the
    // programmable outputs ticked, then View.
    ModalCloser closer;
    // The closer asks this at every tick while the form is the active modal window. The first tick
    // finds Zones unticked, ticks the boxes and queues View; later ticks find it ticked, so View
    // is clicked once. For a preview the cast gives null and the closer shuts it.
    closer.keepOpen = [](QWidget *window) {
        auto *f = qobject_cast<PrintForm *>(window);
        if (f && !f->box(PrintForm::Zones)->isChecked()) {
            for (int box : { PrintForm::CustomerData, PrintForm::Zones, PrintForm::ProgrammableOutputs })
                f->box(box)->setChecked(true);
            // This runs inside the closer's timer handler, and Qt does not fire a timer again
            // while its handler is still running. A direct click would open the previews there
            // with nothing to close them.
            QTimer::singleShot(0, f->viewButton(), &QPushButton::click);
        }
        return f != nullptr;
    };
    // run() does not return until the form closes, so the closer and its callback have to be in
    // place before this call.
    PrintForm::run(nullptr, m_db->connection(), nullptr, ReportAccount);
    const QString suffix = QStringLiteral(" For Account #") + ReportAccount;
    QCOMPARE(closer.captions,
        QStringList({ "Account Printing", "Customer" + suffix, "Zones" + suffix,
            "Account " + ReportAccount + " Programable outputs" }));
}

// Creates the application object that widgets need and runs the slots. The moc file is included
// below because the class is declared in this source file, not in a header.
QTEST_MAIN(tst_PrintForm)
#include "tst_PrintForm.moc"
