#include "KorvelAccessories.h"

#include "common/BusDeviceData.h"
#include "common/FilterValidatorUC.h"
#include "common/General.h"
#include "common/TextDescriptor.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/frmNewBusText.h"
#include "controls/pages/PageGridColumns.h"
#include "controls/pages/PageRowModel.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelAccessories);

Q_LOGGING_CATEGORY(lcAccessories, "korvel.pages.accessories")

namespace
{
enum ModuleColumn { Bus, Unit, ModuleDeviceId, ModuleType, ModulePartition, Inputs, Outputs, Brightness };
enum TextColumn { Index, TextDeviceId, TextShown, DeviceIdStored, TextStored };

const QList<GridValueItem> BrightnessItems { { 0, QStringLiteral("0%") }, { 1, QStringLiteral("25%") },
    { 2, QStringLiteral("50%") }, { 3, QStringLiteral("75%") }, { 4, QStringLiteral("100%") } };

int yesNo(const QString &question, const QString &title)
{
    return MessageBoxService::instance()->messageBox(
        question, int(MessageBoxService::YesNo) | int(MessageBoxService::Question), title);
}

void errorBox(const QString &text)
{
    MessageBoxService::instance()->messageBox(text, MessageBoxService::OkOnly, QStringLiteral("ERROR"));
}

QPushButton *pictureButton(
    QStyle::StandardPixmap picture, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}
} // namespace

KorvelAccessories::KorvelAccessories(QWidget *parent)
    : ProgrammingPage(parent)
    , m_modules(new PageRowModel(this))
    , m_texts(new PageRowModel(this))
    , m_cards(new PageRowModel(this))
    , m_moduleGrid(new RecordSetGridView(this))
    , m_textGrid(new RecordSetGridView(this))
    , m_cardGrid(new RecordSetGridView(this))
    , m_deleteModule(pictureButton(QStyle::SP_TrashIcon, QStringLiteral("cmdDeleteBusDevice"),
          QStringLiteral("Delete bus devices"), this))
    , m_addText(pictureButton(QStyle::SP_FileDialogNewFolder, QStringLiteral("cmdAddBusText"),
          QStringLiteral("Add bus text"), this))
    , m_deleteText(pictureButton(
          QStyle::SP_TrashIcon, QStringLiteral("cmdDeleteBusText"), QStringLiteral("Delete bus texts"), this))
    , m_removeCard(pictureButton(QStyle::SP_TrashIcon, QStringLiteral("cmdDeleteDockett"),
          QStringLiteral("Remove dockett cards"), this))
{
    setValidation({ QStringLiteral("Accessory") });
    buildModuleGrid();
    buildTextGrid();
    buildCardGrid();

    connect(m_deleteModule, &QPushButton::clicked, this, &KorvelAccessories::deleteModules);
    connect(m_addText, &QPushButton::clicked, this, &KorvelAccessories::addText);
    connect(m_deleteText, &QPushButton::clicked, this, &KorvelAccessories::deleteTexts);
    connect(m_removeCard, &QPushButton::clicked, this, &KorvelAccessories::removeCards);

    const auto section
        = [this](const QString &title, RecordSetGridView *grid, const QList<QPushButton *> &buttons) {
              auto *box = new QGroupBox(title, this);
              auto *row = new QHBoxLayout(box);
              row->addWidget(grid, 1);
              auto *column = new QVBoxLayout;
              for (QPushButton *button : buttons)
                  column->addWidget(button);
              column->addStretch();
              row->addLayout(column);
              return box;
          };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section(QStringLiteral("Bus devices"), m_moduleGrid, { m_deleteModule }), 3);
    auto *lower = new QHBoxLayout;
    lower->addWidget(section(QStringLiteral("Bus text"), m_textGrid, { m_addText, m_deleteText }), 3);
    lower->addWidget(section(QStringLiteral("Dockett cards"), m_cardGrid, { m_removeCard }), 2);
    layout->addLayout(lower, 2);
    setTabOrder(m_moduleGrid, m_deleteModule);
    setTabOrder(m_deleteModule, m_textGrid);
    setTabOrder(m_textGrid, m_addText);
    setTabOrder(m_addText, m_deleteText);
    setTabOrder(m_deleteText, m_cardGrid);
    setTabOrder(m_cardGrid, m_removeCard);
}

KorvelAccessories::~KorvelAccessories() = default;

void KorvelAccessories::buildModuleGrid()
{
    GridColumn partition = GridColumn::valueList(
        QStringLiteral("Partition"), QStringLiteral("Partition"), { { 0, QStringLiteral("Not Assigned") } });
    partition.unoffered = GridColumn::Unoffered::KeepShown;
    m_modules->setColumns({
        GridColumn::number(QStringLiteral("Bus"), QStringLiteral("BusNumber")).setLocked(),
        GridColumn::number(QStringLiteral("Unit"), QStringLiteral("UnitNumber")).setLocked(),
        GridColumn::text(QStringLiteral("Device ID"), QString()).setLocked(),
        GridColumn::text(QStringLiteral("Type"), QString()).setLocked(),
        partition,
        GridColumn::number(QStringLiteral("Inputs"), QStringLiteral("NumberInputs")).setLocked(),
        GridColumn::number(QStringLiteral("Outputs"), QStringLiteral("NumberRelayOutputs")).setLocked(),
        GridColumn::valueList(
            QStringLiteral("Touchpad brightness"), QStringLiteral("TouchPadBrightness"), BrightnessItems),
    });
    m_modules->setKeyColumn(QStringLiteral("BusNumber"));
    m_modules->setCellTips(true);
    const auto byte = [this](int row, int n) {
        return m_modules->rowValue(row, QStringLiteral("CapabilityByte%1").arg(n)).toInt();
    };
    m_modules->setComputed(ModuleDeviceId, [this](int row) {
        return DeviceId::displayFromHex(m_modules->rowValue(row, QStringLiteral("DeviceID")).toString());
    });
    m_modules->setComputed(ModuleType, [this, byte](int row) {
        return BusDeviceData::getDeviceName(byte(row, 1), byte(row, 2), byte(row, 3), byte(row, 4),
            m_modules->rowValue(row, QStringLiteral("NumberInputs")).toInt());
    });
    m_modules->setComputed(Brightness, [this, byte](int row) {
        if (!isTouchpad(byte(row, 3)))
            return QStringLiteral("N/A");
        const QVariant stored = m_modules->rowValue(row, QStringLiteral("TouchPadBrightness"));
        return m_modules->column(Brightness).displayText(stored);
    });
    m_modules->setLockedRows({ Brightness }, [byte](int row) { return !isTouchpad(byte(row, 3)); });
    m_moduleGrid->setObjectName(QStringLiteral("grdBusModules"));
    m_moduleGrid->setRecordSetModel(m_modules);
    m_moduleGrid->setColumnHidden(Inputs, true);
    m_moduleGrid->setColumnHidden(Outputs, true);
    m_moduleGrid->setRecordSelectors(true, true);
    m_moduleGrid->setColumnWidth(ModuleType, 200);
    m_moduleGrid->setColumnWidth(Brightness, 140);
    addGrid(m_moduleGrid);
}

void KorvelAccessories::buildTextGrid()
{
    GridColumn stored = GridColumn::text(QStringLiteral("DeviceID"), QStringLiteral("DeviceID"));
    stored.display = [](const QVariant &value) { return DeviceId::displayFromHex(value.toString()); };
    GridColumn deviceId = GridColumn::text(QStringLiteral("Device ID"), QString(), 8);
    m_texts->setColumns({
        GridColumn::number(QStringLiteral("Index"), QStringLiteral("Index")).setLocked(),
        deviceId,
        GridColumn::text(QStringLiteral("Text"), QString()),
        stored,
        GridColumn::text(QStringLiteral("Text"), QStringLiteral("Text")).setLocked(),
    });
    m_texts->setKeyColumn(QStringLiteral("Index"));
    m_texts->setCellTips(true);
    m_texts->setEditedThrough(TextDeviceId, DeviceIdStored);
    m_texts->setEditedThrough(TextShown, TextStored);
    m_texts->setCheck(
        TextDeviceId, [this](int, const QVariant &typed, QString *) { return checkedDeviceId(typed); });
    m_textGrid->setObjectName(QStringLiteral("grdBusText"));
    m_textGrid->setRecordSetModel(m_texts);
    m_textGrid->setColumnHidden(DeviceIdStored, true);
    m_textGrid->setColumnHidden(TextStored, true);
    m_textGrid->setRecordSelectors(true, true);
    m_textGrid->setColumnWidth(TextShown, 220);
    addGrid(m_textGrid);
}

void KorvelAccessories::buildCardGrid()
{
    m_cards->setColumns({
        GridColumn::number(QStringLiteral("Card"), QStringLiteral("UnitNumber")),
        GridColumn::valueList(QStringLiteral("Type"), QStringLiteral("DockettType"),
            { { 0, QStringLiteral("None") }, { 1, QStringLiteral("Unknown") },
                { 2, QStringLiteral("NAC Supervised Output") }, { 3, QStringLiteral("Input") },
                { 4, QStringLiteral("Output") }, { 5, QStringLiteral("4 Zone Smoke Loop") },
                { 6, QStringLiteral("24V Smoke Loop") }, { 7, QStringLiteral("Unknown") },
                { 8, QStringLiteral("Combo Input/Output") }, { 9, QStringLiteral("Unknown") },
                { 10, QStringLiteral("Trouble") } }),
    });
    m_cards->setReadOnly(true);
    m_cards->setKeyColumn(QStringLiteral("UnitNumber"));
    m_cards->setCellTips(true);
    m_cardGrid->setObjectName(QStringLiteral("grdDocketts"));
    m_cardGrid->setRecordSetModel(m_cards);
    m_cardGrid->setRecordSelectors(true, true);
    m_cardGrid->setColumnWidth(1, 180);
    addGrid(m_cardGrid);
}

void KorvelAccessories::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    if (!source) {
        for (PageRowModel *model : { m_modules, m_texts, m_cards })
            model->setRecordSet(nullptr);
        return;
    }
    RecordSet *customer = source->Customer();
    RecordSet *system = source->System();
    m_descriptor = std::make_shared<TextDescriptor>();
    m_descriptor->setDescriptorWidth(4);
    m_descriptor->setMaxDescriptorCount(8);
    m_descriptor->setSpecialDescriptorDelimiter(QStringLiteral("%"));
    m_descriptor->setConnection(source->connection());
    auto columns = m_texts->columns();
    columns[TextStored]
        = PageGridColumns::descriptorText(QStringLiteral("Text"), QStringLiteral("Text"), m_descriptor);
    try {
        m_descriptor->buildTextRecordSet(customer->value(QStringLiteral("PanelType")).toInt(),
            customer->value(QStringLiteral("PanelRevision")).toInt(), TextDescriptor::Audio);
    } catch (const std::exception &error) {
        qCWarning(lcAccessories) << "no bus text vocabulary:" << error.what();
        General::showError(kasTextTableError, QStringLiteral("Error creating Bus Module Text lookup table."),
            General::OkExclamation);
        // Said once: without a vocabulary a stored list reads "%UNDEFINED%"
        // and is kept as stored, and no text can be typed.
        columns[TextStored].locked = true;
    }
    m_texts->setColumns(columns);
    m_textGrid->setColumnHidden(DeviceIdStored, true);
    m_textGrid->setColumnHidden(TextStored, true);

    QList<GridValueItem> partitions { { 0, QStringLiteral("Not Assigned") } };
    const int partitionCount = system->value(QStringLiteral("PartitionCount")).toInt();
    for (int n = 1; n <= partitionCount; ++n)
        partitions << GridValueItem { n, QString::number(n) };
    m_modules->setColumnItems(ModulePartition, partitions);

    m_texts->setRecordSet(source->BusModuleText());
    m_modules->setRecordSet(source->BusModules());
    m_cards->setRecordSet(source->Docketts());
    m_accountId = source->accountId();
    m_textLimit = system->value(QStringLiteral("TrannelTextIdCount")).toInt();
    updateTextButtons();
    m_deleteModule->setEnabled(rowsOf(m_modules) > 0);
    m_removeCard->setEnabled(rowsOf(m_cards) > 0);
}

int KorvelAccessories::rowsOf(const PageRowModel *model)
{
    const RecordSet *rows = model->recordSet();
    return rows && rows->isOpen() ? rows->recordCount() : 0;
}

void KorvelAccessories::updateTextButtons()
{
    PageGridColumns::updateRowButtons(m_texts->recordSet(), m_addText, m_deleteText, m_textLimit);
}

void KorvelAccessories::showEvent(QShowEvent *event)
{
    ProgrammingPage::showEvent(event);
    // Rows changed while the page was hidden are read again.
    if (m_shownBefore) {
        for (PageRowModel *model : { m_modules, m_texts, m_cards })
            model->refresh();
    }
    m_shownBefore = true;
}

std::optional<QVariant> KorvelAccessories::checkedDeviceId(const QVariant &typed)
{
    const QString text = typed.toString();
    FilterValidatorUC digits;
    digits.setCharSet(QStringLiteral("0-9"));
    if (!digits.isValid(text, true))
        return std::nullopt;
    const std::optional<QString> hex = DeviceId::hexFromDecimal(text);
    if (!hex) {
        errorBox(text.isEmpty() ? DeviceId::rangeMessage()
                                : text + QStringLiteral(" is invalid.\r") + DeviceId::rangeMessage());
        return std::nullopt;
    }
    const auto clone = m_texts->recordSet()->clone();
    if (clone->find(
            [&hex](const RecordSet::Row &row) {
                return row.value(QStringLiteral("DeviceID")).toString().compare(*hex, Qt::CaseInsensitive)
                    == 0;
            },
            true)) {
        errorBox(text + QStringLiteral(" already has text programmed."));
        return std::nullopt;
    }
    return QVariant(*hex);
}

QString KorvelAccessories::moduleQuestion(const RecordSet &row) const
{
    QString question = QStringLiteral("Do you want to delete device %1?")
                           .arg(DeviceId::displayFromHex(row.value(QStringLiteral("DeviceID")).toString()));
    if (row.value(QStringLiteral("NumberInputs")).toInt() != 0)
        question += QStringLiteral("\rDeletion may cause zone troubles.");
    if (row.value(QStringLiteral("NumberRelayOutputs")).toInt() != 0)
        question += QStringLiteral("\rDeletion may affect outputs.");
    return question;
}

QString KorvelAccessories::cardQuestion(const RecordSet &row)
{
    QString question = QStringLiteral("Do you wish to delete dockett #%1?")
                           .arg(row.value(QStringLiteral("UnitNumber")).toInt());
    switch (row.value(QStringLiteral("DockettType")).toInt()) {
    case 3:
    case 5:
    case 6:
        question += QStringLiteral("\rDeletion may cause zone troubles.");
        break;
    case 2:
    case 4:
        question += QStringLiteral("\rDeletion may affect outputs.");
        break;
    case 8:
        question += QStringLiteral("\rDeletion may cause zone troubles.\rDeletion may affect outputs.");
        break;
    default:
        break;
    }
    return question;
}

void KorvelAccessories::deleteModules()
{
    // Each module has its own question, asked row by row.
    PageGridColumns::RowDeletion deletion;
    deletion.mayDelete = [this](const RecordSet &row) {
        return yesNo(moduleQuestion(row), QStringLiteral("Delete devices")) == MessageBoxService::Yes;
    };
    PageGridColumns::deleteRows(m_moduleGrid, deletion);
    m_deleteModule->setEnabled(rowsOf(m_modules) > 0);
}

void KorvelAccessories::addText()
{
    RecordSet *rows = m_texts->recordSet();
    if (!rows)
        return;
    QString id;
    int index = 0;
    {
        frmNewBusText dialog(this);
        dialog.setBusTextRecordSet(rows);
        dialog.setMaxIndex(m_textLimit);
        dialog.exec();
        id = dialog.id();
        index = dialog.index();
    }
    if (id.isEmpty())
        return;
    m_textGrid->commitPendingEdit();
    try {
        rows->addNew();
        rows->setValue(QStringLiteral("AccountId"), m_accountId);
        rows->setValue(QStringLiteral("Index"), index);
        rows->setValue(QStringLiteral("DeviceID"), id);
        rows->setValue(QStringLiteral("Text"), QString());
    } catch (const DbError &error) {
        qCWarning(lcAccessories) << "could not add a bus text:" << error.text();
    }
    updateTextButtons();
}

void KorvelAccessories::deleteTexts()
{
    PageGridColumns::RowDeletion deletion;
    deletion.oneRow = [](const RecordSet &row) {
        return QStringLiteral("Do you want to delete the text for device %1?")
            .arg(DeviceId::displayFromHex(row.value(QStringLiteral("DeviceID")).toString()));
    };
    deletion.oneRowTitle = QStringLiteral("Delete device text");
    deletion.severalRows = QStringLiteral("Do you want to delete all of the selected devices?");
    deletion.severalRowsTitle = deletion.oneRowTitle;
    if (PageGridColumns::deleteRows(m_textGrid, deletion) > 0)
        m_addText->setEnabled(true);
    m_deleteText->setEnabled(rowsOf(m_texts) > 0);
}

void KorvelAccessories::removeCards()
{
    RecordSet *rows = m_cards->recordSet();
    if (!rows)
        return;
    QList<RecordSet::Bookmark> chosen = m_cardGrid->selectedBookmarks();
    if (chosen.size() == 1 && !rows->isBOF() && !rows->isEOF())
        chosen = { rows->bookmark() };
    try {
        const auto clone = rows->clone();
        for (RecordSet::Bookmark bookmark : std::as_const(chosen)) {
            clone->setBookmark(bookmark);
            if (yesNo(cardQuestion(*clone), QStringLiteral("Delete devices")) == MessageBoxService::Yes)
                clone->setValue(QStringLiteral("DockettType"), 0);
        }
    } catch (const DbError &error) {
        qCWarning(lcAccessories) << "could not remove a card:" << error.text();
    }
}
