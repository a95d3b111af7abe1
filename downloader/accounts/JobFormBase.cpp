/*
 * Builds the controls that the job dialogs share and moves transfer modes between a record set row
 * and the category lists. A derived form calls the create steps itself, and their order matters:
 * the button step lays out the frames made by createChoiceFrames, and the two advanced controls
 * take the advanced part as their parent. Once the lists exist, FillTransferLists loads them from
 * a row, and WriteTransferModes later hands each mode to the derived form for saving.
 */
#include "JobFormBase.h"

#include "FieldNameSetCollection.h"
#include "JobFormParts.h"
#include "JobTable.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/WindowFit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

JobFormBase::JobFormBase(QWidget *parent)
    : QDialog(parent)
{
}

JobFormBase::~JobFormBase() = default;

// The row is loaded before the dialog's event loop starts, so a failed load returns without the
// window ever being shown.
int JobFormBase::exec()
{
    if (!load())
        return Rejected;
    return QDialog::exec();
}

void JobFormBase::createChoiceFrames()
{
    QList<QRadioButton *> loadOptions;
    m_loadType = JobFormParts::createOptionFrame(this, QStringLiteral("fraLoadType"), tr("What to do"),
        QStringLiteral("optLoadType"),
        { tr("&Upload from panel"), tr("&Download to panel"), tr("&User specified") }, &loadOptions);
    for (int i = 0; i < 3; ++i) {
        m_loadTypeOptions[i] = loadOptions.at(i);
        // clicked fires when the user presses an option, not on setChecked, so checking an option
        // from code leaves the lists as they are.
        connect(loadOptions.at(i), &QRadioButton::clicked, this, [this, i] { ConfigureXferModeFrame(i); });
    }
    m_clearEventBuffer = new TFCheckbox(m_loadType);
    m_clearEventBuffer->setObjectName(QStringLiteral("chkClearEventBuffer"));
    m_clearEventBuffer->setCaption(tr("&Clear History Buffer"));
    // The cast relies on createOptionFrame giving the frame a grid layout. The three options fill
    // rows 0 to 2 of its single column, so row 3 puts the box right below them.
    static_cast<QGridLayout *>(m_loadType->layout())->addWidget(m_clearEventBuffer, 3, 0);

    m_connectionType = JobFormParts::createOptionFrame(this, QStringLiteral("fraConnectionType"),
        tr("How to call"), QStringLiteral("optConnectionType"),
        { tr("&Wait for call from panel"), tr("Dial o&ut to panel") });
}

QVBoxLayout *JobFormBase::createButtonsAndLists(TransferModeLists::HistoryOnDownload history)
{
    // Created before the buttons, so Tab goes from the choices (and the job
    // form's phone number) to the lists, then to OK, Cancel and Advanced.
    m_transferLists = new TransferModeLists(history, this);

    m_ok = JobFormParts::createOkButton(this);
    m_ok->setDefault(true);
    m_cancel = JobFormParts::createCancelButton(this);
    m_advanced = new QPushButton(tr("Advancd"), this);
    m_advanced->setObjectName(QStringLiteral("cmdAdvanced"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_advanced);
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(m_loadType);
    top->addWidget(m_connectionType);
    top->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_transferLists);
    WindowFit::fixedDialog(this);

    // Cancel and Advanced are connected here, OK is not. The lambda calls the virtual
    // showAdvanced, so a form's override runs.
    connect(m_cancel, &QPushButton::clicked, this, &JobFormBase::reject);
    connect(m_advanced, &QPushButton::clicked, this, [this] { showAdvanced(); });
    return layout;
}

QWidget *JobFormBase::createAdvancedPartWidget()
{
    m_advancedPart = new QWidget(this);
    m_advancedPart->setObjectName(QStringLiteral("advancedPart"));
    return m_advancedPart;
}

void JobFormBase::createPermaJobTypeFrame()
{
    m_permaJobType = JobFormParts::createOptionFrame(m_advancedPart, QStringLiteral("fraPermaJobType"),
        tr("Subsequent loads"), QStringLiteral("optPermaJobLoadType"),
        { tr("&None (one time job)"), tr("&Upload from panel"), tr("&Download to panel") });
}

void JobFormBase::createAllowEarlyCallinBox()
{
    m_allowEarlyCallin = new TFCheckbox(m_advancedPart);
    m_allowEarlyCallin->setObjectName(QStringLiteral("chkAllowEarlyCallin"));
    m_allowEarlyCallin->setCaption(tr("&Allow early call from panel"));
}

// Needs createAdvancedPartWidget to have run. The controls are remembered because showAdvanced
// enables exactly these again.
void JobFormBase::hideAdvancedPart(const QList<QWidget *> &controls)
{
    m_advancedControls = controls;
    for (QWidget *control : controls)
        control->setEnabled(false);
    m_advancedPart->hide();
}

// One way only: the button is disabled and nothing here hides the part again. Every remembered
// control is enabled, whatever its state was before hiding, so an override has to disable again
// what must stay off.
void JobFormBase::showAdvanced()
{
    m_advancedPart->show();
    m_advanced->setEnabled(false);
    for (QWidget *control : m_advancedControls)
        control->setEnabled(true);
}

void JobFormBase::FillTransferLists(const RecordSet &row, bool withLeds)
{
    // The lists receive a plain pointer while the form keeps ownership. Each call replaces the
    // previous collection.
    m_categories = std::make_unique<FieldNameSetCollection>();
    JobTable::BuildFieldNameSets(*m_categories, withLeds);
    m_transferLists->setCategories(m_categories.get());
    m_transferLists->FillTransferLists(row);
}

void JobFormBase::ConfigureXferModeFrame(int loadType)
{
    m_transferLists->ConfigureXferModeFrame(loadType);
}

void JobFormBase::ConfigureXferModeListBoxes(int loadType)
{
    m_transferLists->ConfigureXferModeListBoxes(loadType);
}

void JobFormBase::WriteTransferModes()
{
    for (int mode : { int(JobTable::Upload), int(JobTable::Download), int(JobTable::DontTransfer) })
        WriteTransferModeList(mode);
}
