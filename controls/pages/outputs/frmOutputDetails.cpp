/*
 * Edits one output statement: its response and flags, the conditions that trigger it and the
 * outputs it drives. The caller sets the values and the data source before exec(), which loads the
 * controls once. Condition edits go straight into the account's condition rows, while the mapping
 * bytes are written only by closeDialog(). The response, flags and note are just collected in
 * members as controls lose the focus, and no record set receives them here. The account's
 * condition record set is filtered to this statement while the dialog works, so each way out has
 * to clear that filter.
 */
#include "frmOutputDetails.h"

#include "CodedLists.h"
#include "ConditionTypeModel.h"
#include "OutputBusModules.h"
#include "OutputMappingEditor.h"
#include "OutputResponse.h"
#include "SlotProposal.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/TFCheckbox.h"
#include "frmConditionOptions.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{
const QString NumberField = QStringLiteral("OutputStatementNumber");
// Limits the output's own note as well as the Notes column of the conditions.
constexpr int NoteLength = 100;
// Written for a set Inverted flag; when reading, any value other than 0 counts as set.
constexpr int YesValue = -1;

QString byteField(int b)
{
    return QStringLiteral("ConditionByte%1").arg(b);
}

// Writes a field only when its value really changes.
void writeInt(RecordSet &row, const QString &field, int value)
{
    // NULL is tested separately because toInt() turns it into 0, and a wanted 0 would then never
    // be stored.
    const QVariant stored = row.value(field);
    if (stored.isNull() || stored.toInt() != value)
        row.setValue(field, value);
}
} // namespace

frmOutputDetails::frmOutputDetails(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_responseList(new NumToTextCombo(this))
    , m_delayBox(new TFCheckbox(this))
    , m_toggleBox(new TFCheckbox(this))
    , m_andBox(new TFCheckbox(this))
    , m_noteBox(new QLineEdit(this))
    , m_grid(new RecordSetGridView(this))
    , m_model(new ConditionTypeModel(this))
    , m_details(new QPushButton(QStringLiteral("Condition    &Details"), this))
    , m_close(new QPushButton(QStringLiteral("&Close"), this))
    , m_mapping(new OutputMappingEditor(OutputMapping::Editor::DetailsDialog, this))
{
    m_responseList->setObjectName(QStringLiteral("cboResponse"));
    m_delayBox->setObjectName(QStringLiteral("tfcDelay"));
    m_delayBox->setCaption(QStringLiteral("Delay Output"));
    m_toggleBox->setObjectName(QStringLiteral("tfcToggle"));
    m_toggleBox->setCaption(QStringLiteral("Pulse Output"));
    m_andBox->setObjectName(QStringLiteral("tfcAndConditions"));
    m_andBox->setCaption(QStringLiteral("     And Conditions"));
    m_noteBox->setObjectName(QStringLiteral("txtNote"));
    m_noteBox->setMaxLength(NoteLength);
    m_grid->setObjectName(QStringLiteral("grdConditions"));
    m_details->setObjectName(QStringLiteral("CmdViewCondtions"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_mapping->setObjectName(QStringLiteral("mapping"));

    auto *responseLabel = new QLabel(QStringLiteral("&Response"), this);
    responseLabel->setBuddy(m_responseList->comboBox());
    auto *noteLabel = new QLabel(QStringLiteral("&Note"), this);
    noteLabel->setBuddy(m_noteBox);

    auto *top = new QGridLayout;
    top->addWidget(responseLabel, 0, 0);
    top->addWidget(m_responseList, 0, 1);
    top->addWidget(m_delayBox, 1, 1);
    top->addWidget(m_toggleBox, 2, 1);
    top->addWidget(m_close, 3, 0, 1, 2, Qt::AlignLeft);
    top->addWidget(noteLabel, 0, 2, Qt::AlignRight);
    top->addWidget(m_noteBox, 0, 3);
    top->setColumnStretch(3, 1);
    top->setColumnMinimumWidth(1, 200);

    auto *conditions
        = new QGroupBox(QStringLiteral("Conditions that will cause the output to trigger"), this);
    auto *conditionLayout = new QHBoxLayout(conditions);
    conditionLayout->addWidget(m_grid, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(m_details);
    side->addWidget(m_andBox);
    side->addStretch(1);
    conditionLayout->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(conditions, 1);
    layout->addWidget(m_mapping);

    m_grid->setRecordSetModel(m_model);
    // Eight conditions in sight, one line each.
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // Room for eight rows plus the header, both frame edges and the horizontal scroll bar. With a
    // font height of 14 a row is 20 high, so the rows alone take 160.
    m_grid->setMinimumHeight(m_grid->verticalHeader()->defaultSectionSize() * 8
        + m_grid->horizontalHeader()->sizeHint().height() + 2 * m_grid->frameWidth()
        + m_grid->horizontalScrollBar()->sizeHint().height());
    m_model->setKeyColumn(QStringLiteral("ConditionNumber"));
    // A null type is passed on as -1, which chooseConditionType() takes as no new type to store.
    connect(m_model, &ConditionTypeModel::typeChosen, this, [this](int row, const QVariant &type) {
        chooseConditionType(row, type.isNull() ? -1 : type.toInt());
    });
    connect(m_details, &QPushButton::clicked, this, &frmOutputDetails::viewConditionDetails);
    connect(m_close, &QPushButton::clicked, this, &frmOutputDetails::closeDialog);

    // The filter goes on the inner combo box and check boxes, not on their wrappers, because an
    // event filter sees only the events of the very object it is installed on. takeValueOf()
    // compares against the same inner widgets.
    for (QObject *control : std::initializer_list<QObject *> { m_responseList->comboBox(),
             m_delayBox->checkBox(), m_toggleBox->checkBox(), m_andBox->checkBox(), m_noteBox })
        control->installEventFilter(this);

    setTabOrder(m_responseList->comboBox(), m_delayBox->checkBox());
    setTabOrder(m_delayBox->checkBox(), m_toggleBox->checkBox());
    setTabOrder(m_toggleBox->checkBox(), m_close);
    setTabOrder(m_close, m_noteBox);
    setTabOrder(m_noteBox, m_grid);
    setTabOrder(m_grid, m_details);
    setTabOrder(m_details, m_andBox->checkBox());
}

frmOutputDetails::~frmOutputDetails()
{
    // The account's condition record set is shown whole again.
    if (m_conditions)
        m_conditions->clearFilter();
}

// Statements and bus modules are cloned, so searching and clearing the filter leave the account's
// own position and filter alone. The condition record set is the account's own, which is why its
// filter must be removed later. The old sets are dropped first, so a source of another type, or
// null, leaves the dialog without records.
void frmOutputDetails::setDataSource(QObject *dataSource)
{
    m_dataSource = dataSource;
    m_statements.reset();
    m_busModules.reset();
    m_conditions = nullptr;
    auto *source = qobject_cast<KorvelDataSource *>(dataSource);
    if (!source)
        return;
    m_busModules = source->BusModules()->clone();
    m_statements = source->OutputStatement()->clone();
    m_statements->clearFilter();
    m_conditions = source->OutputCondition();
    m_panelRevision = AccountValues::panelRevision(source);
}

RecordSetModel *frmOutputDetails::conditionModel() const
{
    return m_model;
}

OutputCondition::Limits frmOutputDetails::limits() const
{
    OutputCondition::Limits limits;
    limits.partitionCount = m_maxPartition;
    limits.panelRevision = m_panelRevision;
    return limits;
}

int frmOutputDetails::exec()
{
    load();
    return QDialog::exec();
}

void frmOutputDetails::reject()
{
    // No cancel: "Close" is the only way out.
}

// Works once per dialog. Calling it directly and then through exec() must not put the starting
// values back over what the operator has changed since.
void frmOutputDetails::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    setWindowTitle(QStringLiteral("Output %1 Details").arg(m_output));
    m_andBox->setValue(m_and);
    m_delayBox->setValue(m_delay);
    m_toggleBox->setValue(m_toggle);
    m_noteBox->setText(m_note);

    // A code the list lacks shows as "Unknown" and goes back unchanged.
    CodedLists::fill(m_responseList, OutputResponse::list(m_maxPartition), m_response);

    if (m_conditions) {
        // The filter outlives this method, so it captures a copy of the number and not the dialog.
        const int statement = m_output;
        m_conditions->setFilter(
            [statement](const RecordSet::Row &row) { return row.value(NumberField).toInt() == statement; });
        GridColumn type
            = CodedLists::gridColumn(QStringLiteral("Condition Type"), QStringLiteral("ConditionType"),
                OutputCondition::typeList(m_panelRevision, OutputCondition::TypeWording::DetailsDialog));
        type.nullable = false;
        GridColumn notes
            = GridColumn::text(QStringLiteral("Notes"), QStringLiteral("Notes"), NoteLength).setLocked();
        notes.width = 44;
        m_model->setColumns({
            GridColumn::number(QStringLiteral("Condition"), QStringLiteral("ConditionNumber")).setLocked(),
            type,
            notes,
        });
        // This index, like the column widths below, refers to the order in the list above: 0
        // condition, 1 type, 2 notes. Reordering the columns means changing these numbers too.
        m_model->setTypeColumn(1);
        m_model->setRecordSet(m_conditions);
        m_grid->setColumnWidth(1, 220);
        m_grid->setColumnWidth(2, 44);
        // A second cursor on the condition rows. The methods that edit a condition move it by
        // bookmark and leave the position of m_conditions alone.
        m_conditionRows = m_conditions->clone();
    }

    // Stays in force when there is no data source or the statement has no row.
    OutputMapping::Bytes bytes = OutputMapping::NoOutput;
    if (m_statements) {
        const int number = m_output;
        if (m_statements->find(
                [number](const RecordSet::Row &row) { return row.value(NumberField).toInt() == number; },
                true)) {
            std::array<QVariant, 5> stored;
            // The fields count from 1 and the array from 0. The values stay variants so that
            // bytesFromStored() can still tell a NULL from a number.
            for (int i = 0; i < 5; ++i)
                stored[std::size_t(i)]
                    = m_statements->value(QStringLiteral("OutputMappingByte%1").arg(i + 1));
            bytes = OutputMapping::bytesFromStored(stored);
        }
    }
    m_mapping->show(OutputBusModules::read(m_busModules.get()), m_maxPartition, bytes);
    m_responseList->setFocus();
}

// Copies the value when a control loses the focus, then passes the event on so that the control
// still handles it itself.
bool frmOutputDetails::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        takeValueOf(watched);
    return QDialog::eventFilter(watched, event);
}

// A widget that is none of the five is ignored, so closeDialog() can hand over whatever has the
// focus, be it a button or the grid.
void frmOutputDetails::takeValueOf(QObject *control)
{
    if (control == m_responseList->comboBox())
        m_response = m_responseList->value();
    else if (control == m_delayBox->checkBox())
        m_delay = m_delayBox->value();
    else if (control == m_toggleBox->checkBox())
        m_toggle = m_toggleBox->value();
    else if (control == m_andBox->checkBox())
        m_and = m_andBox->value();
    else if (control == m_noteBox)
        m_note = m_noteBox->text();
}

// Stores the new type and resets bytes 2 to 8, because their meaning depends on the type and old
// values would be read wrongly under the new one. The Inverted flag and the notes stay. A negative
// type leaves the stored type alone but still resets the bytes.
void frmOutputDetails::chooseConditionType(int row, int type)
{
    if (!m_conditionRows)
        return;
    const RecordSet::Bookmark bookmark = m_model->bookmarkAt(row);
    if (bookmark == RecordSet::NoBookmark)
        return;
    m_conditionRows->setBookmark(bookmark);
    if (type >= 0)
        writeInt(*m_conditionRows, QStringLiteral("ConditionType"), type);
    for (int b = 2; b <= 8; ++b)
        writeInt(*m_conditionRows, byteField(b), OutputCondition::NotSet);
}

// Copies the current condition into a modal dialog and writes back what differs afterwards. The
// row is held by its bookmark throughout, not by its position in the grid.
void frmOutputDetails::viewConditionDetails()
{
    if (!m_conditionRows)
        return;
    // A type still being edited in the grid has to reach the row first, or the dialog would open
    // for the old type.
    m_grid->commitPendingEdit();
    const int row = m_model->currentRow();
    const RecordSet::Bookmark bookmark = m_model->bookmarkAt(row);
    if (bookmark == RecordSet::NoBookmark)
        return;
    m_conditionRows->setBookmark(bookmark);
    const int type = m_conditionRows->value(QStringLiteral("ConditionType")).toInt();
    // A type the dialog shows as "Unknown" has no condition dialog.
    if (!OutputCondition::isOfferedType(type, m_panelRevision))
        return;

    frmConditionOptions dialog(this);
    dialog.setStatementNumber(m_output);
    dialog.setConditionNumber(m_conditionRows->value(QStringLiteral("ConditionNumber")).toInt());
    // A NULL byte is handed over as NotSet, the same value a change of type stores.
    const auto byteOf = [this](int b) {
        const QVariant stored = m_conditionRows->value(byteField(b));
        return quint8(stored.isNull() ? OutputCondition::NotSet : stored.toInt());
    };
    dialog.setBytes({ byteOf(2), byteOf(3), byteOf(4), byteOf(5), byteOf(6), byteOf(7), byteOf(8) });
    const QVariant inverted = m_conditionRows->value(QStringLiteral("Inverted"));
    dialog.setInverted(!inverted.isNull() && inverted.toInt() != 0);
    dialog.setNote(m_conditionRows->value(QStringLiteral("Notes")).toString());
    dialog.setOutputType(type);
    dialog.setDataSource(m_dataSource);
    dialog.exec();

    // The modal dialog ran its own event loop, so the cursor is put back on the row before
    // anything is written.
    m_conditionRows->setBookmark(bookmark);
    const QVariant storedInverted = m_conditionRows->value(QStringLiteral("Inverted"));
    // Compares the meaning and not the number: a stored 1 with the flag still set stays 1 and is
    // not rewritten as -1. A NULL is always replaced by a definite value.
    if ((!storedInverted.isNull() && storedInverted.toInt() != 0) != dialog.isInverted()
        || storedInverted.isNull())
        m_conditionRows->setValue(QStringLiteral("Inverted"), dialog.isInverted() ? YesValue : 0);
    if (m_conditionRows->value(QStringLiteral("Notes")).toString() != dialog.note())
        m_conditionRows->setValue(QStringLiteral("Notes"), dialog.note());
    const OutputCondition::Bytes bytes = dialog.bytes();
    // Same order as in setBytes() above: byte 2 has index 0 and byte 8 has index 6, hence b - 2 in
    // the loop.
    const std::array<quint8, 7> values { bytes.byte2, bytes.byte3, bytes.byte4, bytes.byte5, bytes.byte6,
        bytes.byte7, bytes.byte8 };
    for (int b = 2; b <= 8; ++b)
        writeInt(*m_conditionRows, byteField(b), values[std::size_t(b - 2)]);
    // The row is looked up by bookmark again, since its position may have changed with the writes.
    m_model->setCurrentRow(m_model->rowOf(bookmark));
}

// Checks the mapping, writes it and closes. It returns false with the dialog still open and the
// mapping bytes unwritten when the head type is missing or the warning is not answered with Yes.
// Values taken from the controls before that point stay in the members.
bool frmOutputDetails::closeDialog()
{
    // The control holding the focus hands its value over, as leaving it would.
    if (QWidget *focused = focusWidget())
        takeValueOf(focused);
    // Numbers typed but not yet taken over must be in the mapping before it is checked and encoded
    // below.
    m_mapping->takeTypedNumbers();
    const OutputMapping &state = m_mapping->mapping();
    // The head setting counts only while the Trannel kind is checked; otherwise both questions
    // below are skipped.
    const bool head = state.isKindChecked(OutputMapping::Kind::Trannel) && state.isHead();
    if (head && state.headType() == OutputMapping::HeadType::NotChosen) {
        MessageBoxService::instance()->messageBox(QStringLiteral("Analog devices type not selected."),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Information), QStringLiteral("Error"));
        return false;
    }
    if (head) {
        const int answer = MessageBoxService::instance()->messageBox(
            QStringLiteral(
                "Analog devices may not work correctly if the output is toggled faster than 6 seconds "
                "per state.\nDo you want to save the output without changing it?"),
            int(MessageBoxService::YesNo) | int(MessageBoxService::Information), QStringLiteral("Warning"));
        if (answer != MessageBoxService::Yes)
            return false;
    }
    // An empty selection is only reported. The encoded bytes are written all the same and the
    // dialog closes.
    const OutputMapping::Encoded encoded = state.encode();
    if (encoded.noOutputsSelected)
        MessageBoxService::instance()->messageBox(QStringLiteral("No outputs were selected."),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Information), QStringLiteral("NOTE"));
    if (m_statements) {
        const int number = m_output;
        // Without a row for this statement the mapping is not stored, but closing goes on.
        if (m_statements->find(
                [number](const RecordSet::Row &row) { return row.value(NumberField).toInt() == number; },
                true)) {
            for (int i = 0; i < 5; ++i)
                writeInt(*m_statements, QStringLiteral("OutputMappingByte%1").arg(i + 1),
                    encoded.bytes[std::size_t(i)]);
        }
    }
    // The order matters: the open grid edit is stored while the model still has its rows, then the
    // model lets go of them, and only then is the filter cleared. Otherwise the grid would take in
    // the conditions of all statements.
    m_grid->commitPendingEdit();
    m_model->setRecordSet(nullptr);
    if (m_conditions)
        m_conditions->clearFilter();
    // reject() does nothing in this dialog, so accept() is what ends exec().
    accept();
    return true;
}
