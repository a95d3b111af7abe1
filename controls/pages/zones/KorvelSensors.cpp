/*
 * Edits zones in a grid, with two system timings and the buttons for further dialogs and deletion
 * below it. The constructor builds columns with provisional choice lists; dataSourceChanged() then
 * reads the panel revision, replaces the lists that depend on it, prepares the text descriptors
 * and attaches the rows. Type, HW/RF, device and floor codes are turned into choices or text by
 * the static helpers. The dialogs and the deletion work on the model's record set, after which the
 * grid or the Delete button is brought up to date.
 */
#include "KorvelSensors.h"

#include "common/General.h"
#include "common/TextDescriptor.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageGridColumns.h"
#include "controls/pages/PageRowModel.h"
#include "controls/texts/FloorText.h"
#include "frmBuddy.h"
#include "frmHWID.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/StandardIcons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcPages)

KORVEL_REGISTER_CLASS(KorvelSensors);

namespace
{
// Column numbers of the grid, in exactly the order of the field list passed to addGrid(). They are
// used to replace choice lists and to recognise a click on HwRf, so a column inserted in one place
// must be inserted in the other. Hidden columns count as well, which is why ZoneFunction and
// TextStored have entries.
enum Column {
    Zone,
    Partition,
    Type,
    HwRf,
    Id,
    DeviceType,
    BypassGroup,
    AnlSmokeLed,
    VerifyHwSmoke,
    Delayed,
    SupervisoryB,
    Critical,
    NormallyOpen,
    FaultThreshold,
    Floor,
    ZoneFunction,
    Message,
    Text,
    TextStored
};

QList<GridValueItem> numbers(const QList<int> &values)
{
    QList<GridValueItem> items;
    for (int v : values)
        items << GridValueItem { v, QString::number(v) };
    return items;
}

// Revisions up to 3 offer floors 0 to 29, later ones 0 to 99. The second number given to FloorText
// moves along with the range, 20 or 90, so that either way the last ten values start at it. Both
// must be chosen by the same revision test.
QList<GridValueItem> floors(int revision)
{
    const int last = revision <= 3 ? 29 : 99;
    const int subBase = revision <= 3 ? 20 : 90;
    QList<GridValueItem> items;
    for (int v = 0; v <= last; ++v)
        items << GridValueItem { v, FloorText::text(v, subBase) };
    return items;
}
} // namespace

KorvelSensors::KorvelSensors(QWidget *parent)
    : ProgrammingPage(parent)
    , m_model(new PageRowModel(this))
    , m_grid(new RecordSetGridView(this))
    , m_buddy(new QPushButton(QStringLiteral("View &Buddy Information"), this))
    , m_delete(new QPushButton(QStringLiteral("&Delete"), this))
{
    setValidation({ QStringLiteral("Zone") });

    const QString table = QStringLiteral("tblSensor");
    const auto col = [&table](const char *caption, const char *field) {
        return PageField::grid(table, QString::fromLatin1(field)).label(QString::fromLatin1(caption));
    };
    // Captures only this, so the device type column can keep a copy and use it after the
    // constructor has returned. A null field reads as 0.
    const auto value = [this](int row, const char *field) {
        return m_model->rowValue(row, QString::fromLatin1(field)).toInt();
    };
    m_model->setKeyColumn(QStringLiteral("SensorNumber"));
    m_grid->setObjectName(QStringLiteral("grdSensor"));
    m_grid->setRecordSetModel(m_model);
    // The order here must match the Column enum. The lists for Type and Floor are built for
    // revision 6 and the Partition list is empty; they only stand in until dataSourceChanged() and
    // limitsChanged() supply the lists for the actual panel.
    addGrid(m_grid,
        {
            col("Zone", "SensorNumber").locked(),
            col("Partition", "PartitionNumber").values({}),
            col("Type", "Group").values(numbers(zoneTypes(6))),
            col("HW/RF", "SensorType")
                .values({ { 0, QStringLiteral("Zavo RF") }, { 1, QStringLiteral("HW") },
                    { 2, QStringLiteral("Analog addressable") }, { 3, QStringLiteral("Tizavo RF") } })
                .locked(),
            // A zone's hardware id is shown as stored (six hex digits), not as a bus device id.
            col("ID", "SensorId").as(PageField::Kind::Text).locked(),
            col("Device type", "DeviceType").locked().computed([value](int row) {
                // Three fields decide the text: sensor type 0 with device type 2 and zone function
                // 1 gives 41, shown as "539 Smoke". The zone function is fetched by field name,
                // although its own column is hidden.
                return deviceTypeText(deviceValue(
                    value(row, "SensorType"), value(row, "DeviceType"), value(row, "ZoneFunction")));
            }),
            col("Bypass group", "ZoneBypassGroup")
                .as(PageField::Kind::Number)
                .checkedInRow([](int, const QVariant &edited, QString *error) -> std::optional<QVariant> {
                    // Spaces around the number are accepted, so " 7 " becomes 7. Empty text and
                    // anything that is not a whole number leave ok false, and 33 or -1 fail the
                    // range test; each is refused with a message through nullopt. The int is
                    // returned instead of the typed text, so what is passed on is a number.
                    bool ok = false;
                    const int group = edited.toString().trimmed().toInt(&ok);
                    if (!ok || group < 0 || group > 32) {
                        *error = QStringLiteral("The bypass group is a number from 0 to 32.");
                        return std::nullopt;
                    }
                    return QVariant(group);
                }),
            col("Disable anl. smoke LED", "AnalogSmokeLEDDisable"),
            col("Verify hw smoke", "HardwireSmokeVerify"),
            col("Delayed", "DelayedSensor"),
            col("Supervisory B", "SupervisoryTimeB"),
            col("Critical", "CriticalSensor"),
            col("Normally open", "NormallyOpen"),
            col("Fault threshold", "FaultThreshold")
                .values({ { 0, QStringLiteral("None") }, { 1, QStringLiteral("Fault Delay 1") },
                    { 2, QStringLiteral("Fault Delay 2") }, { 3, QStringLiteral("Fault Delay 3") } }),
            col("Floor", "Floor").values(floors(6)),
            col("Zone function", "ZoneFunction").locked().hidden(),
            col("Message", "MessageNumber")
                .values(
                    { { 0, QStringLiteral("N/A") }, { 1, QStringLiteral("1") }, { 2, QStringLiteral("2") },
                        { 3, QStringLiteral("3") }, { 4, QStringLiteral("4") }, { 5, QStringLiteral("5") } }),
            col("Text", "SensorText").editedThrough(QStringLiteral("SensorText")).panelText([this] {
                // Asked for at the time of use, because dataSourceChanged() puts a new descriptor
                // into m_text for each source. A pointer fetched once in the constructor would be
                // null then and out of date later.
                return m_text.get();
            }),
            // The stored descriptor list the "Text" column shows and edits.
            col("SensorText", "SensorText").hidden(),
        });
    m_grid->setRecordSelectors(true, true);
    m_grid->setFrozenColumnCount(1);
    // The HW/RF cell is locked, so a click on it is free to open the details. The index only tells
    // the column; openHardwareId() takes the row from the model's current row.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == HwRf)
            openHardwareId();
    });

    addFields({
        PageField::system(QStringLiteral("ZoneAlarmDelay"), QStringLiteral("SensorTrip2AlarmDelay"))
            .label(QStringLiteral("&Zone delay time:"))
            .range(1, 255)
            .tip(QStringLiteral("17117")),
        PageField::system(QStringLiteral("AnalogResetTime"), QStringLiteral("SmokeResetTime"))
            .label(QStringLiteral("Smoke loop &reset time:"))
            .range(3, 15)
            .tip(QStringLiteral("17051")),
    });
    // fieldControl() finds the controls by the names given to addFields(), so these lines, the
    // form and the tab order below must come after it.
    fieldControl(QStringLiteral("ZoneAlarmDelay"))->setObjectName(QStringLiteral("ntrZoneAlarmDelay"));
    fieldControl(QStringLiteral("AnalogResetTime"))->setObjectName(QStringLiteral("ntrAnlResetTime"));
    bindPageProperty(QStringLiteral("SensorMax"), QStringLiteral("System"), QStringLiteral("SensorCount"));
    bindPageProperty(
        QStringLiteral("PartitionMax"), QStringLiteral("System"), QStringLiteral("PartitionCount"));
    bindPageProperty(QStringLiteral("GroupMax"), QStringLiteral("System"),
        QStringLiteral("ProgrammableOutputStatementCount"));

    m_buddy->setObjectName(QStringLiteral("cmdBuddy"));
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    m_delete->setIcon(StandardIcons::icon(QStyle::SP_TrashIcon));
    connect(m_buddy, &QPushButton::clicked, this, &KorvelSensors::openBuddy);
    connect(m_delete, &QPushButton::clicked, this, &KorvelSensors::deleteZones);

    auto *below = new QHBoxLayout;
    auto *timings = new QFormLayout;
    addToForm(timings, { QStringLiteral("ZoneAlarmDelay"), QStringLiteral("AnalogResetTime") });
    below->addLayout(timings);
    below->addStretch();
    below->addWidget(m_buddy);
    below->addWidget(m_delete);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(below);
    // Each call places its second widget right after its first, so the pairs have to be linked in
    // sequence: grid, delay time, reset time, buddy button, delete button.
    setTabOrder(m_grid, fieldControl(QStringLiteral("ZoneAlarmDelay")));
    setTabOrder(
        fieldControl(QStringLiteral("ZoneAlarmDelay")), fieldControl(QStringLiteral("AnalogResetTime")));
    setTabOrder(fieldControl(QStringLiteral("AnalogResetTime")), m_buddy);
    setTabOrder(m_buddy, m_delete);
}

KorvelSensors::~KorvelSensors() = default;

// Returns the zone types the given revision offers, in ascending order. The fixed ranges are 0 to
// 30, 50 to 82 and 85 to 96, plus 32. Type 36 needs revision 6 or later, and type 72 is left out
// for revisions 3 to 5. Revision 2 thus has 72 but not 36, revision 4 has neither and revision 6
// has both.
QList<int> KorvelSensors::zoneTypes(int revision)
{
    QList<int> types;
    for (int t = 0; t <= 30; ++t)
        types << t;
    types << 32;
    if (revision >= 6)
        types << 36;
    for (int t = 50; t <= 82; ++t) {
        if (t != 72 || revision < 3 || revision > 5)
            types << t;
    }
    for (int t = 85; t <= 96; ++t)
        types << t;
    return types;
}

// Folds sensor type, device type and zone function into one number for deviceTypeText(), which
// keeps the ranges apart: sensor types 0 and 3 mostly pass the device type through, while sensor
// type 2 is moved up to start at 30. The same device type can therefore mean different things, as
// 4 gives 4 for sensor type 0 but 34 for sensor type 2.
int KorvelSensors::deviceValue(int sensorType, int deviceType, int zoneFunction)
{
    switch (sensorType) {
    case 0:
    case 3:
        // Device types 2 and 15 each cover several devices that only the zone function tells
        // apart, so they get number ranges of their own: 15 with function 1 gives 46, "Keyfob".
        // The text table has no entries for plain 2 and 15.
        if (deviceType == 2)
            return 40 + zoneFunction;
        if (deviceType == 15)
            return 45 + zoneFunction;
        return deviceType;
    case 2:
        // The accepted codes give 30 to 35, 38 and 39, the numbers that have texts. Codes such as
        // 6 or 7 would give numbers without one, so they fall back to 30, "Unknown".
        if ((deviceType >= 0 && deviceType <= 5) || deviceType == 8 || deviceType == 9)
            return 30 + deviceType;
        return 30;
    default:
        // Sensor type 1 ends here, as does any value without a case of its own, and is shown as
        // "N/A" whatever its device type is.
        return 255;
    }
}

// The table is static, so it is built on the first call and shared afterwards. A number without an
// entry is shown as digits, for example 43 as "43", so an unfamiliar device remains visible in the
// grid.
QString KorvelSensors::deviceTypeText(int value)
{
    static const QHash<int, QString> texts {
        { 0, "Wallmount touchpad" },
        { 1, "Bill Trap" },
        { 3, "Pendant panic" },
        { 4, "Motion sensor" },
        { 5, "Recessed D/W" },
        { 6, "Rate of Rise" },
        { 7, "Repeater" },
        { 8, "System smoke" },
        { 9, "Sound sensor" },
        { 10, "Door/window" },
        { 11, "Panic button" },
        { 12, "Fire Pull" },
        { 13, "Glass guard" },
        { 14, "Freeze" },
        { 17, "Tizavo Smoke" },
        { 22, "Single Input Fire TX" },
        { 30, "Unknown" },
        { 31, "Thermal" },
        { 32, "Ion smoke" },
        { 33, "Photo smoke" },
        { 34, "Laser smoke" },
        { 35, "Omni" },
        { 38, "Control sensor" },
        { 39, "Monitor sensor" },
        { 40, "594 Smoke" },
        { 41, "539 Smoke" },
        { 42, "CO Detector" },
        { 45, "Handheld touchpad" },
        { 46, "Keyfob" },
        { 255, "N/A" },
    };
    return texts.value(value, QString::number(value));
}

void KorvelSensors::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    if (!source) {
        m_model->setRecordSet(nullptr);
        return;
    }
    RecordSet *customer = source->Customer();
    // A missing or non-numeric revision becomes 0 and is then handled like the oldest panels in
    // zoneTypes() and floors().
    m_revision = customer->value(QStringLiteral("PanelRevision")).toInt();
    // A new descriptor is made for each source, since its texts are built for one panel type and
    // revision. Widths, count, delimiter and connection are set before buildTextRecordSet() uses
    // the object.
    m_text = std::make_shared<TextDescriptor>();
    m_text->setDescriptorWidth(4);
    m_text->setMaxDescriptorCount(8);
    m_text->setSpecialDescriptorDelimiter(QStringLiteral("%"));
    m_text->setConnection(source->connection());
    // A failure here is the host's to report, as every failure while taking the data source.
    m_text->buildTextRecordSet(
        customer->value(QStringLiteral("PanelType")).toInt(), m_revision, TextDescriptor::Audio);
    // The choice lists are replaced before the rows are attached, so the new zones are not first
    // shown against the lists of the previous panel.
    m_model->setColumnItems(Type, numbers(zoneTypes(m_revision)));
    m_model->setColumnItems(Floor, floors(m_revision));
    m_model->setRecordSet(source->Sensor());
    limitsChanged();
    // The null test comes first, so a source without a zone record set simply leaves the button
    // off, as does an empty one.
    m_delete->setEnabled(source->Sensor() && source->Sensor()->recordCount() > 0);
}

// Rebuilds the partition choices from the current maximum: 4 gives 1 to 4, and 0 gives an empty
// list. dataSourceChanged() calls it too, as the constructor leaves the column without choices.
void KorvelSensors::limitsChanged()
{
    QList<GridValueItem> partitions;
    for (int n = 1; n <= partitionMax(); ++n)
        partitions << GridValueItem { n, QString::number(n) };
    m_model->setColumnItems(Partition, partitions);
}

void KorvelSensors::showEvent(QShowEvent *event)
{
    ProgrammingPage::showEvent(event);
    // Zones changed while the page was hidden are read again.
    if (m_shownBefore)
        m_model->refresh();
    m_shownBefore = true;
}

// Opens the details dialog for the current zone and stores the smoke settings it returns. It does
// nothing without a current row or source, or for sensor types other than 1 and 2. An unreadable
// id ends it before the dialog is built.
void KorvelSensors::openHardwareId()
{
    const int row = m_model->currentRow();
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    if (row < 0 || !source)
        return;
    const int sensorType = m_model->rowValue(row, QStringLiteral("SensorType")).toInt();
    if (sensorType != 1 && sensorType != 2)
        return;
    const int zone = m_model->rowValue(row, QStringLiteral("SensorNumber")).toInt();
    const QString id = m_model->rowValue(row, QStringLiteral("SensorId")).toString();
    if (!frmHWID::isReadable(id)) {
        // A stored id the dialog could not decode: say which, and change nothing.
        MessageBoxService::instance()->messageBox(
            QStringLiteral("The hardware id of zone %1 (\"%2\") cannot be read.").arg(zone).arg(id),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation));
        return;
    }
    // An edit still open in a cell is completed before the remaining row values are read and the
    // modal dialog takes over.
    m_grid->commitPendingEdit();
    frmHWID dialog(this);
    dialog.setDataSource(source);
    dialog.setHWType(sensorType);
    dialog.setId(id);
    dialog.setDeviceType(m_model->rowValue(row, QStringLiteral("DeviceType")).toInt());
    dialog.setGroup(m_model->rowValue(row, QStringLiteral("AnalogSmokeGroup")).toInt());
    dialog.setSensitivity(m_model->rowValue(row, QStringLiteral("AnalogSmokeSensitivity")).toInt());
    dialog.setWindowTitle(QStringLiteral("Sensor %1 details.").arg(zone));
    dialog.exec();
    if (dialog.isCancelled())
        return;
    // setValue() takes no row number, so it writes to the record the record set stands on; nothing
    // between reading the row and this point may move it. This method writes back only the group
    // and the sensitivity.
    RecordSet *rows = m_model->recordSet();
    try {
        rows->setValue(QStringLiteral("AnalogSmokeGroup"), dialog.group());
        rows->setValue(QStringLiteral("AnalogSmokeSensitivity"), dialog.sensitivity());
    } catch (const DbError &error) {
        // A failed write is logged and not passed on. If the group fails, the sensitivity is not
        // attempted. The refresh below runs in either case, so the grid shows what the record set
        // holds.
        qCWarning(lcPages) << "could not write the zone's smoke settings:" << error.text();
    }
    m_model->refresh();
}

// Runs the dialog modally on the page's data source. Nothing is read back afterwards, so the zone
// grid is left as it is.
void KorvelSensors::openBuddy()
{
    frmBuddy dialog(this);
    dialog.setDataSource(qobject_cast<KorvelDataSource *>(dataSource()));
    dialog.exec();
}

// Supplies only the wording; deleteRows() works on the grid with it. The question for a single row
// names the zone by its number, while the one for several rows is fixed text. Both use the same
// title.
void KorvelSensors::deleteZones()
{
    PageGridColumns::RowDeletion deletion;
    deletion.oneRow = [](const RecordSet &row) {
        return QStringLiteral("Do you want to delete sensor %1?")
            .arg(row.value(QStringLiteral("SensorNumber")).toInt());
    };
    deletion.oneRowTitle = QStringLiteral("Delete sensors");
    deletion.severalRows = QStringLiteral("Do you want to delete all of the selected sensors?");
    deletion.severalRowsTitle = deletion.oneRowTitle;
    PageGridColumns::deleteRows(m_grid, deletion);
    // The count is taken after the deletion, so the button goes off once the last zone is gone and
    // stays on if rows remain.
    RecordSet *rows = m_model->recordSet();
    m_delete->setEnabled(rows && rows->recordCount() > 0);
}
