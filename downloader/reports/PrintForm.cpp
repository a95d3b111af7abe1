/*
 * Builds the account printing dialog and turns its ticked boxes into previews or printouts.
 * Setting a data source makes the form's own copy from an account number and a connection, wraps
 * it in a report context and refills the history filter, so this has to happen before a report is
 * built. View and Print share one path, which walks the boxes in index order, has each report
 * built, paginates it and sends it to the preview or the printer. The programmable outputs are
 * handled last, through a text file. A failure flag shared by the printing methods stops further
 * printing within the same run.
 */
#include "PrintForm.h"

#include "Cp1252.h"
#include "ProgrammableOutputReport.h"
#include "ReportCatalog.h"
#include "ReportContext.h"
#include "common/General.h"
#include "common/Operator.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/texts/EventTypeTexts.h"
#include "frmShowtext.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/FixedDialog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ReportOutput.h"
#include "platform/ui/ReportPages.h"
#include "platform/ui/StandardIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>

namespace
{

// Positions are given in twips; the window is drawn at 12 twips a pixel.
int px(int twips)
{
    // Integer division drops the remainder, so 255 twips give 21 pixels and the window's 6900 give
    // 575. The small pixel amounts added in createControls come after this conversion and are not
    // scaled.
    return twips / 12;
}

struct BoxDesign {
    const char *caption;
    int left;
    int top;
};

// The row order must match PrintForm::Box, because one index picks the caption here, the checkbox
// in m_chkData and the report to build. Swapping two rows would put one report's caption on
// another's box. A left of 0 also marks the left column, which createControls uses to choose the
// width.
const BoxDesign Boxes[PrintForm::BoxCount] = {
    { "Customer Data", 0, 120 },
    { "System", 0, 480 },
    { "Partition", 0, 840 },
    { "Event Mask", 0, 1200 },
    { "Alarm Priority", 0, 1560 },
    { "Zones", 0, 1920 },
    { "Access Codes", 0, 2280 },
    { "Phones", 0, 2640 },
    { "History Buffer", 2400, 3000 },
    { "Accessory Modules", 0, 3000 },
    { "Fixed Outputs", 2400, 120 },
    { "Progammable Outputs", 2400, 480 },
    { "Programmable Authority Levels", 2400, 840 },
    { "Holiday List", 2400, 1200 },
    { "Menu Outputs", 2400, 1560 },
    { "Action", 2400, 1920 },
    { "Schedule", 2400, 2280 },
    { "Led", 2400, 2640 },
    { "Buddy", 0, 3360 },
};

// The form only reads its account: nothing it does reports progress, and it
// shows no progress window of the data source's.
class QuietProgress : public DataSourceProgress
{
public:
    void setStatusMessage(const QString &) override { }
    // Returns whatever was last set, so code that reads the progress back and advances it still
    // sees consistent values although nothing is displayed.
    int progress() const override { return m_progress; }
    void setProgress(int value) override { m_progress = value; }
    void setProgressMaximum(int) override { }
    // Nobody can cancel from this form, so a data source that asks is always told to carry on.
    bool userCanceledOperation() const override { return false; }

private:
    int m_progress = 0;
};

} // namespace

PrintForm::PrintForm(QWidget *parent)
    : QDialog(parent)
    , m_progress(std::make_unique<QuietProgress>())
{
    setWindowTitle(QStringLiteral("Account Printing"));
    setObjectName(QStringLiteral("PrintForm"));
    createControls();
    setFixedSize(px(6900), px(5520));
    // It closes only through its three buttons.
    FixedDialog::apply(this);
}

PrintForm::~PrintForm()
{
    // The context reads through the data source; it goes first.
    m_context.reset();
    // The progress object outlives both, since the data source was given a raw pointer to it. It
    // is declared before them in the class and is therefore destroyed after them.
    m_dataSource.reset();
}

void PrintForm::run(QWidget *parent, const DbConnection &connection, const std::shared_ptr<Operator> &op,
    const QString &accountNumber)
{
    // This source only carries the account number and connection into the form, which copies them
    // into its own. A failure here is shown and the dialog never opens.
    KorvelDataSource given;
    try {
        given.setAccountNumber(accountNumber);
        given.setConnection(connection);
    } catch (const std::exception &error) {
        General::showError(error);
        return;
    }
    PrintForm form(parent);
    // The operator is set first because setDataSource passes the current one to the context it
    // creates.
    form.setCurrentOperator(op);
    form.setDataSource(&given);
    form.exec();
}

void PrintForm::createControls()
{
    for (int i = 0; i < BoxCount; ++i) {
        auto *box = new QCheckBox(QString::fromLatin1(Boxes[i].caption), this);
        box->setObjectName(QStringLiteral("chkData%1").arg(i));
        // Left-column boxes are 2350 twips wide and right-column ones 3380. The history box gets
        // only 1600, as it shares its place with the frame that opens beneath it.
        box->setGeometry(px(Boxes[i].left), px(Boxes[i].top),
            px(Boxes[i].left == 0 ? 2350
                    : i == 8      ? 1600
                                  : 3380),
            px(255) + 4);
        connect(box, &QCheckBox::clicked, this, &PrintForm::boxClicked);
        m_chkData.append(box);
    }

    m_frmHistoryOptions = new QFrame(this);
    m_frmHistoryOptions->setObjectName(QStringLiteral("frmHistoryOptions"));
    m_frmHistoryOptions->setFrameShape(QFrame::StyledPanel);
    m_frmHistoryOptions->setGeometry(px(2400), px(3000), px(3135) + 40, px(2415));
    auto *title = new QLabel(QStringLiteral("Select History data to print"), m_frmHistoryOptions);
    title->setAlignment(Qt::AlignHCenter);
    const int width = m_frmHistoryOptions->width();
    title->setGeometry(0, 26, width, 18);
    const int labelWidth = 82;
    // Places one caption and its field on a shared line. With the frame 301 pixels wide, the field
    // starts at 90 and is 205 wide, ending 6 pixels short of the right edge.
    const auto row = [&](const QString &caption, QWidget *field, int top) {
        auto *label = new QLabel(caption, m_frmHistoryOptions);
        label->setGeometry(6, top, labelWidth, 24);
        label->setBuddy(field);
        field->setGeometry(labelWidth + 8, top, width - labelWidth - 14, 24);
    };
    m_dtpStartDate = new QDateEdit(m_frmHistoryOptions);
    m_dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    m_dtpEndDate = new QDateEdit(m_frmHistoryOptions);
    m_dtpEndDate->setObjectName(QStringLiteral("dtpEndDate"));
    for (QDateEdit *date : { m_dtpStartDate, m_dtpEndDate }) {
        date->setDateRange(QDate(1999, 1, 1), QDate(9999, 12, 31));
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    }
    // Only the start date is fixed here. The end date is set to today by fillHistoryFilter, each
    // time a data source is set.
    m_dtpStartDate->setDate(QDate(1999, 1, 1));
    m_cboPartition = new QComboBox(m_frmHistoryOptions);
    m_cboPartition->setObjectName(QStringLiteral("cboPartition"));
    m_cboHistoryGeneral = new QComboBox(m_frmHistoryOptions);
    m_cboHistoryGeneral->setObjectName(QStringLiteral("cboHistoryGeneral"));
    row(QStringLiteral("Date Start "), m_dtpStartDate, 50);
    row(QStringLiteral("Date End "), m_dtpEndDate, 80);
    row(QStringLiteral("Partition"), m_cboPartition, 110);
    row(QStringLiteral("General Type"), m_cboHistoryGeneral, 140);
    m_frmHistoryOptions->hide();
    m_chkData.at(HistoryBuffer)->raise(); // the box lies on the frame's corner

    const auto button
        = [this](const QString &caption, QStyle::StandardPixmap icon, int top, const char *name) {
              auto *b = new QPushButton(StandardIcons::icon(icon), caption, this);
              b->setObjectName(QString::fromLatin1(name));
              b->setGeometry(px(5880) - 16, px(top), px(750) + 24, px(735));
              return b;
          };
    m_cmdView = button(QStringLiteral("View"), QStyle::SP_FileDialogContentsView, 120, "cmdView");
    m_cmdPrint = button(QStringLiteral("Print"), QStyle::SP_DialogSaveButton, 960, "cmdPrint");
    m_cmdCancel = button(QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton, 1800, "cmdCancel");
    connect(m_cmdView, &QPushButton::clicked, this, [this] { runSelection(true); });
    connect(m_cmdPrint, &QPushButton::clicked, this, [this] { runSelection(false); });
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Tab order: the boxes down the columns, the filter, then the buttons.
    QList<QWidget *> order;
    // The sequence follows the screen rather than the index: 9 and 18 sit at the foot of the left
    // column, below 7. Box 8 comes last so that Tab leads from it straight into the history filter
    // it opens.
    for (int i : { 0, 1, 2, 3, 4, 5, 6, 7, 9, 18, 10, 11, 12, 13, 14, 15, 16, 17, 8 })
        order.append(m_chkData.at(i));
    order << m_dtpStartDate << m_dtpEndDate << m_cboPartition << m_cboHistoryGeneral << m_cmdView
          << m_cmdPrint << m_cmdCancel;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void PrintForm::setCurrentOperator(const std::shared_ptr<Operator> &op)
{
    // The context receives a bare pointer, so the form keeps this shared pointer to hold the
    // operator alive for as long as the context may use it.
    m_operator = op;
    if (m_context)
        m_context->setCurrentOperator(op.get());
}

void PrintForm::setDataSource(KorvelDataSource *given)
{
    // The old context refers to the old data source, so it must be gone before the next line
    // replaces that source.
    m_context.reset();
    m_dataSource = std::make_unique<KorvelDataSource>();
    m_dataSource->setProgressInterface(m_progress.get());
    // With no source given, or when copying from it fails, the context is still created over a
    // source that lacks some or all of its settings. The form then stays usable as a window, and
    // fillHistoryFilter can still ask for a partition count.
    if (given) {
        try {
            m_dataSource->setAccountNumber(given->accountNumber());
            m_dataSource->setConnection(given->connection());
        } catch (const std::exception &error) {
            General::showError(error);
        }
    }
    m_context = std::make_unique<ReportContext>(m_dataSource.get(), m_operator.get());
    fillHistoryFilter();
}

QString PrintForm::accountText() const
{
    return m_context ? m_context->accountText() : QString();
}

void PrintForm::fillHistoryFilter()
{
    m_cboPartition->clear();
    // The item data, not the text, is what buildReport reads. Partitions are stored zero-based, so
    // an account with 3 partitions offers "1" to "3" with data 0 to 2, while 254 and 255 stay
    // outside that range for "All" and "System".
    m_cboPartition->addItem(QStringLiteral("All"), 254);
    const int count = m_context ? m_context->partitionCount() : 0;
    for (int n = 1; n <= count; ++n)
        m_cboPartition->addItem(QString::number(n), n - 1);
    m_cboPartition->addItem(QStringLiteral("System"), 255);
    m_cboPartition->setCurrentIndex(0);

    m_cboHistoryGeneral->clear();
    // The value 100 stands for no restriction and lies clear of the type numbers 0 to 19 added
    // below.
    m_cboHistoryGeneral->addItem(QStringLiteral("All"), 100);
    for (int type = 0; type <= 19; ++type)
        m_cboHistoryGeneral->addItem(EventTypeTexts::generalTypeName(type), type);
    m_cboHistoryGeneral->setCurrentIndex(0);
    m_dtpEndDate->setDate(QDate::currentDate());
}

void PrintForm::boxClicked()
{
    // Runs on the clicked signal, which Qt emits for user clicks but not for setChecked. Code that
    // ticks the box itself leaves the frame as it was.
    m_frmHistoryOptions->setVisible(m_chkData.at(HistoryBuffer)->isChecked());
}

QString PrintForm::reportTextPath()
{
    return programFile(QStringLiteral("ReportTemp.txt"));
}

BuiltReport PrintForm::buildReport(int box)
{
    // The filter is read from the controls at the moment of building and passed along for every
    // box, not just the history one. The context must already exist, since it is dereferenced
    // without a check.
    ReportOptions options;
    options.history.start = m_dtpStartDate->date();
    options.history.end = m_dtpEndDate->date();
    options.history.partition = m_cboPartition->currentData().toInt();
    options.history.generalType = m_cboHistoryGeneral->currentData().toInt();
    return ReportCatalog::build(box, *m_context, options);
}

void PrintForm::runReport(int box, bool view)
{
    BuiltReport report = buildReport(box);
    if (box == HistoryBuffer && report.table.rowCount() == 0) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral(
                "No data fulfills the current filter properties. Try again with less specific filters"),
            MessageBoxService::OkOnly, QStringLiteral("No History Data"));
    }
    const ReportPages pages = ReportPages::paginate(report.layout, report.table);
    if (view) {
        ReportOutput::preview(pages, report.layout.caption, this);
        return;
    }
    // Asked only when printing, because the preview has already returned above. Any answer but Yes
    // skips this one report without setting m_printFailed, so the later boxes still print.
    if (box == EventMask
        && MessageBoxService::instance()->messageBox(
               QStringLiteral("This report can contain up to 137 pages, do you want to print them all?"),
               int(MessageBoxService::YesNo) | int(MessageBoxService::Question))
            != MessageBoxService::Yes)
        return;
    // An empty string means the pages were sent; otherwise it holds the text to show.
    const QString error = ReportOutput::print(pages, report.layout.caption);
    if (!error.isEmpty()) {
        // Told once: the remaining reports of this Print are not sent.
        m_printFailed = true;
        MessageBoxService::instance()->messageBox(error, MessageBoxService::Critical, report.layout.caption);
    }
}

void PrintForm::PrintSelectedReports(bool view)
{
    // A printer that failed one report (none installed, or it would not
    // start) fails the next the same way: one message for the whole Print.
    m_printFailed = false;
    for (int index = 0; index < BoxCount; ++index) {
        if (index == ProgrammableOutputs || !m_chkData.at(index)->isChecked() || m_printFailed)
            continue;
        // A failing report is told and the other chosen reports still run.
        try {
            // An exception leaves m_printFailed alone, so the loop goes on. Only a failure
            // returned by the printer makes it skip the remaining boxes.
            runReport(index, view);
        } catch (const std::exception &error) {
            General::showError(error, General::OkExclamation);
        }
    }

    const QString path = reportTextPath();
    // The file is emptied on every run, even when the programmable outputs are not ticked, so no
    // earlier account's text stays behind. The write below appends and relies on this having
    // succeeded.
    QString error = ProgrammableOutputReport::emptyFile(path);
    if (error.isEmpty() && m_chkData.at(ProgrammableOutputs)->isChecked()) {
        error = ProgrammableOutputReport::write(*m_context, path);
        if (error.isEmpty()) {
            if (view) {
                frmShowtext window(this);
                window.setWindowTitle(
                    QStringLiteral("Account ") + accountText() + QStringLiteral(" Programable outputs"));
                window.setFileName(path);
                // Modal, so the file is not rewritten by this form while the window is open.
                window.exec();
            } else if (!m_printFailed) {
                PrintTXTFile(path);
            }
        }
    }
    if (!error.isEmpty())
        MessageBoxService::instance()->messageBox(error, MessageBoxService::Critical, windowTitle());
}

void PrintForm::runSelection(bool view)
{
    // The buttons stay disabled while reports run: the window keeps handling
    // events during previews and prints.
    for (QPushButton *b : { m_cmdView, m_cmdPrint, m_cmdCancel })
        b->setEnabled(false);
    // The guard restores the buttons however the function is left, including by an exception from
    // a report.
    const auto enable = qScopeGuard([this] {
        for (QPushButton *b : { m_cmdView, m_cmdPrint, m_cmdCancel })
            b->setEnabled(true);
    });
    PrintSelectedReports(view);
    // The dialog closes with an accepted result even if a report failed, as those failures have
    // already been shown.
    accept();
}

void PrintForm::PrintTXTFile(const QString &fileName)
{
    QString error;
    const QStringList lines = Cp1252::readLines(fileName, &error);
    // Printing is tried only if the file could be read, so one message covers whichever step
    // failed first. The job is named after the bare file name without its folder.
    if (error.isEmpty())
        error = ReportOutput::print(ReportPages::textLines(lines), QFileInfo(fileName).fileName());
    if (!error.isEmpty()) {
        m_printFailed = true;
        MessageBoxService::instance()->messageBox(QStringLiteral("Error :") + error,
            MessageBoxService::Critical, QStringLiteral("Printing File..."));
    }
}
