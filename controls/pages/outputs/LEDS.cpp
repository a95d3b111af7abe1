/*
 * Lets the operator edit the LED rows of an account in a grid, with a drawing of the board that
 * holds the current row's lamp. A new data source drives everything: the subject counts and the
 * module list go into the model first, then the record set is bound and the buttons are set from
 * the row count. After that, row changes reach showRow, which updates the drawing, while Add and
 * Delete run their own dialogs and then set the buttons again. Clones of the LED and module rows
 * serve lookups, so that searching never moves the grid's cursor.
 */
#include "LEDS.h"

#include "LEDBoardPreview.h"
#include "LEDSModel.h"
#include "SlotProposal.h"
#include "common/BusDeviceData.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/frmNewBusID.h"
#include "controls/pages/PageGridColumns.h"
#include "frmNewLED.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(LEDS);

namespace
{
const QString IndexField = QStringLiteral("LEDindex");
const QString ModuleField = QStringLiteral("LEDModuleID");
const QString Table = QStringLiteral("tblLED");

// Decimal, padded to at least eight digits, and only for display: id 300 gives "00000300", while
// the row itself stores the hex text "00012C" made by LEDSModel::moduleIdText.
QString paddedId(qint64 id)
{
    return QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
}
} // namespace

LEDS::LEDS(QWidget *parent)
    : ProgrammingPage(parent)
    , m_grid(new RecordSetGridView(this))
    , m_model(new LEDSModel(this))
    , m_preview(new LEDBoardPreview(this))
    , m_add(new QPushButton(QStringLiteral("&Add"), this))
    , m_delete(new QPushButton(QStringLiteral("&Delete"), this))
{
    Validation steps;
    steps.title = QStringLiteral("LED's");
    steps.checkFocusedField = false;
    setValidation(steps);

    m_grid->setObjectName(QStringLiteral("grdLED"));
    m_grid->setRecordSetModel(m_model);
    m_grid->setRecordSelectors(true, true);
    m_grid->setTabKeyNavigation(false);
    m_model->setKeyColumn(IndexField);
    // 128 lamps are 16 boards of eight: lamp 128 falls on board (128 + 7) / 8 = 16, position 127 %
    // 8 + 1 = 8.
    QList<GridValueItem> lamps;
    for (int n = 1; n <= 128; ++n)
        lamps.append({ n, QString::number(n) });
    // The module and the subject are edited through the model (they span
    // fields the grid does not show); their texts and lists are the model's.
    const auto editedList
        = [](PageField field) { return field.as(PageField::Kind::ValueList).locked(false); };
    // The order of these fields is a contract. LEDSModel takes edits for columns 1 (module) and 4
    // (Data) by number, and showRow reads the lamp from column 2, so inserting or moving a field
    // means changing those numbers too.
    addGrid(m_grid,
        {
            PageField::grid(Table, IndexField).label(QStringLiteral("System LED #")).locked().width(105),
            editedList(PageField::shown(QStringLiteral("LED Module ID"),
                           [this](int row) { return m_model->moduleText(row); }))
                .itemsInRow([this](int row) { return m_model->moduleItems(row); })
                .width(250),
            PageField::grid(Table, QStringLiteral("LEDNumber"))
                .label(QStringLiteral("Module LED #"))
                .values(lamps)
                .whenUnoffered(PageField::Unoffered::ShowUnknown)
                .width(100),
            PageField::grid(Table, QStringLiteral("LEDFunction"))
                .label(QStringLiteral("Type"))
                .values(functions())
                .whenUnoffered(PageField::Unoffered::ShowUnknown)
                .width(170),
            // A typed number is taken whole; one above the list's last becomes the last.
            editedList(PageField::shown(
                           QStringLiteral("Data"), [this](int row) { return m_model->subjectText(row); }))
                .itemsInRow([this](int row) { return m_model->subjectItems(row); })
                .typedNumbers()
                .width(70),
            PageField::grid(Table, QStringLiteral("Notes")).label(QStringLiteral("Notes")).length(100),
        });
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The rows keep their LED order: a header click sorts nothing.
    QObject::disconnect(m_grid->horizontalHeader(), SIGNAL(sectionClicked(int)), m_grid, nullptr);
    // Called for an id that a row holds but the module list lacks; the model then keeps the
    // returned text as a new entry.
    m_model->setUnlistedModuleText([this](qint64 id) { return unlistedModuleText(id); });

    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    // Both buttons stay off until dataSourceChanged has rows to count.
    m_add->setEnabled(false);
    m_delete->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &LEDS::addLED);
    connect(m_delete, &QPushButton::clicked, this, &LEDS::deleteLEDs);
    // The signal comes from inside the model's setData, while the cell's edit is still being
    // taken, so the dialog is handed to openAfterCommit instead of being run here.
    connect(m_model, &LEDSModel::addIdChosen, this, [this](int row) {
        m_model->openAfterCommit([this, row](QWidget *parent) { addModuleId(row, parent); });
    });
    // Two signals lead to showRow, and one move may raise both; m_shownRow makes the second call
    // for the same row do nothing.
    connect(m_model, &RecordSetModel::currentRowChanged, this, &LEDS::showRow);
    // The operator's click on the row the record set already stands on moves no cursor.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) { showRow(current.row()); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_preview);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    setTabOrder(m_grid, m_add);
    setTabOrder(m_add, m_delete);
}

// Defined here, where RecordSet is a complete type: the header only forward-declares it, and the
// unique_ptr members need the full type to delete their clones.
LEDS::~LEDS() = default;

// The position of a text is the code stored in LEDFunction, so the order must not change.
// LEDSModel::subjectCount relies on the same codes: 1 to 3 for zones, 4 and 5 for outputs, 6 and 7
// for partitions. The loop's 16 has to match the number of texts.
QList<GridValueItem> LEDS::functions()
{
    const char *texts[] = { "Disabled ", "Zone Status 1", "Zone Status 2", "Zone Status 3", "Output Status 1",
        "OutputStatus 2", "Partition Status 1", "Partition Status 2", "System Trouble", "Main AC Trouble",
        "Dockett AC Trouble", "Module AC Trouble", "Auxiliary Power Trouble", "Main Battery Trouble",
        "Dockett Battery Trouble", "Module Battery Trouble" };
    QList<GridValueItem> items;
    for (int code = 0; code < 16; ++code)
        items.append({ code, QString::fromLatin1(texts[code]) });
    return items;
}

void LEDS::dataSourceChanged()
{
    // The cast gives null for a missing source as well as for one of another type; both unbind the
    // model and end here.
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_leds.reset();
    m_modules.reset();
    if (!source) {
        m_model->setRecordSet(nullptr);
        return;
    }
    RecordSet *leds = source->LED();
    m_leds = leds->clone();
    m_modules = source->BusModules()->clone();
    // Every module has to be found, whatever filter the clone came with.
    m_modules->clearFilter();
    // The counts and the module list are set before the record set is bound, so that the first
    // cells drawn already find their texts and lists.
    m_model->setSubjectCounts(AccountValues::system(source, QStringLiteral("SensorCount")),
        AccountValues::system(source, QStringLiteral("ProgrammableOutputStatementCount")),
        AccountValues::system(source, QStringLiteral("PartitionCount")));
    m_ledCount = AccountValues::system(source, QStringLiteral("LEDCount"));
    buildModuleList();
    m_model->setRecordSet(leds);
    m_accountId = source->accountId();
    const int count = leds->recordCount();
    // A row may be added only while there are fewer rows than LEDCount: with a count of 64, the
    // 64th row turns Add off.
    if (count >= m_ledCount)
        m_add->setEnabled(false);
    else
        m_add->setEnabled(true);
    m_delete->setEnabled(count > 0);
    // Done after binding, which may already have reported a current row. With -1 no row counts as
    // shown, so the next report of row 0 draws the board.
    m_preview->showDark();
    m_shownRow = -1;
}

// Fills the module list from the bus modules. It starts with id 0, which is what the "000000" of a
// new row reads as, and ends with the "Add ID" entry; modules added later by addModuleId or
// moduleText come after that.
void LEDS::buildModuleList()
{
    QList<GridValueItem> entries { { qint64(0), QStringLiteral("Not programmed") } };
    for (m_modules->moveFirst(); !m_modules->isEOF(); m_modules->moveNext()) {
        // Only devices with bit 128 of CapabilityByte4 are offered: 130 has it (128 + 2), 127 does
        // not.
        if ((m_modules->value(QStringLiteral("CapabilityByte4")).toInt() & 128) == 0)
            continue;
        // A device whose id is empty or not hex has no number to choose, so it gets no entry.
        const std::optional<qint64> id = LEDSModel::moduleId(m_modules->value(QStringLiteral("DeviceID")));
        if (!id)
            continue;
        entries.append({ *id,
            paddedId(*id) + QStringLiteral(" - ")
                + BusDeviceData::getDeviceName(m_modules->value(QStringLiteral("CapabilityByte1")).toInt(),
                    m_modules->value(QStringLiteral("CapabilityByte2")).toInt(),
                    m_modules->value(QStringLiteral("CapabilityByte3")).toInt(),
                    m_modules->value(QStringLiteral("CapabilityByte4")).toInt(),
                    m_modules->value(QStringLiteral("NumberInputs")).toInt()) });
    }
    entries.append({ LEDSModel::AddIdValue, QStringLiteral("Add ID") });
    m_model->setModuleEntries(entries);
}

// Names a module that buildModuleList left out. Here the capability bit is not tested, so a known
// device without it still gets its device name; an id that no module row holds becomes, for
// example, "300 - Unknown Device".
QString LEDS::unlistedModuleText(qint64 id) const
{
    if (m_modules) {
        for (m_modules->moveFirst(); !m_modules->isEOF(); m_modules->moveNext()) {
            // An unreadable DeviceID gives an empty optional, which differs from every id and is
            // passed over.
            if (LEDSModel::moduleId(m_modules->value(QStringLiteral("DeviceID"))) != id)
                continue;
            return paddedId(id) + QStringLiteral(" - ")
                + BusDeviceData::getDeviceName(m_modules->value(QStringLiteral("CapabilityByte1")).toInt(),
                    m_modules->value(QStringLiteral("CapabilityByte2")).toInt(),
                    m_modules->value(QStringLiteral("CapabilityByte3")).toInt(),
                    m_modules->value(QStringLiteral("CapabilityByte4")).toInt(),
                    m_modules->value(QStringLiteral("NumberInputs")).toInt());
        }
    }
    return QString::number(id) + QStringLiteral(" - Unknown Device");
}

void LEDS::showRow(int row)
{
    RecordSet *rows = m_model->recordSet();
    // The row is remembered even when there is nothing to draw; the board keeps its last picture.
    if (!rows || row < 0 || rows->recordCount() == 0) {
        m_shownRow = row;
        return;
    }
    // A move to another column of the same row changes nothing.
    if (row == m_shownRow)
        return;
    m_shownRow = row;
    // A row without a module id lights position 1 and leaves the board's caption.
    const std::optional<qint64> module = m_model->moduleIdOf(row);
    // Id 0 ("Not programmed") is still an id and shows its lamp; only an empty or malformed text
    // takes the other branch. Column 2 is LEDNumber: lamp 12 lights position 4 of board 2.
    if (module)
        m_preview->showLamp(m_model->data(m_model->index(row, 2), RecordSetModel::StoredValueRole).toInt());
    else
        m_preview->lightFirstOnly();
}

void LEDS::addModuleId(int row, QWidget *parent)
{
    frmNewBusID dialog(parent);
    dialog.exec();
    // An id of 0 means that no device was entered; the row then keeps the module it had.
    const qint32 id = dialog.id();
    if (id == 0)
        return;
    // The entry goes in before the field is written. The write makes the grid read the cell again,
    // and without the entry moduleText would add one of its own with the text for an unlisted id.
    m_model->addModuleEntry(id, paddedId(id) + QStringLiteral(" - Added Device"));
    m_model->writeField(row, ModuleField, LEDSModel::moduleIdText(id));
}

void LEDS::addLED()
{
    RecordSet *rows = m_model->recordSet();
    if (!rows || !m_leds)
        return;
    // Stays off while the dialog is open, and afterwards too if the rows have reached m_ledCount.
    m_add->setEnabled(false);
    // An open cell edit is committed while the model is still attached; the detach and attach
    // calls then bracket the dialog.
    m_grid->commitPendingEdit();
    m_model->detach();

    frmNewLED dialog(this);
    dialog.setLEDRecordset(m_leds.get());
    dialog.setLedMin(1);
    dialog.setLedMax(m_ledCount);
    dialog.exec();
    const int number = dialog.newLED();

    m_model->attach();
    // 0 means that no number was chosen, and no row is added.
    if (number != 0) {
        rows->addNew();
        rows->setValue(QStringLiteral("AccountId"), m_accountId);
        rows->setValue(IndexField, number);
        // Reads as module id 0, so the new row shows "Not programmed".
        rows->setValue(ModuleField, QStringLiteral("000000"));
        rows->setValue(QStringLiteral("LEDNumber"), 1);
        rows->setValue(QStringLiteral("LEDFunction"), 0);
        // With all four bytes 0 the subject is 0, which the Data cell shows as "None".
        for (int n = 1; n <= 4; ++n)
            rows->setValue(QStringLiteral("LEDData%1").arg(n), 0);
        rows->setValue(QStringLiteral("Notes"), QString(""));
    }
    if (rows->recordCount() < m_ledCount) {
        m_add->setEnabled(true);
        m_add->setFocus();
    }
    m_delete->setEnabled(rows->recordCount() > 0);
    m_shownRow = m_model->currentRow();
    m_preview->showLamp(1);
}

// Asks through the texts given here, with the LED's number for a single row, and sets the buttons
// from what is left.
void LEDS::deleteLEDs()
{
    PageGridColumns::RowDeletion deletion;
    deletion.oneRow = [](const RecordSet &row) {
        return QStringLiteral("Do you wish to delete LED #%1?").arg(row.value(IndexField).toInt());
    };
    deletion.severalRows = QStringLiteral("Do you wish to delete all of the selected LED's?");
    deletion.severalRowsTitle = QStringLiteral("Delete LED's");
    const int deleted = PageGridColumns::deleteRows(m_grid, deletion);
    RecordSet *rows = m_model->recordSet();
    // Add is looked at again only if rows went away, as only that can make room below m_ledCount.
    if (deleted > 0)
        m_add->setEnabled(rows && rows->recordCount() < m_ledCount);
    // Delete is only ever turned off here; addLED and dataSourceChanged turn it on.
    if (!rows || rows->recordCount() == 0)
        m_delete->setEnabled(false);
}
