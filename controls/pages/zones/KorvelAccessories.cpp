/*
 * Shows an account's bus modules, bus device texts and plug-in cards in three grids, each a view
 * on a PageRowModel over one record set of the data source. The constructor lays out grids,
 * columns and buttons while there are no rows yet; dataSourceChanged later attaches the record
 * sets and fills in what depends on the account: the vocabulary, the partition list and the text
 * limit. Cell edits pass through the column rules, while the buttons change the record sets after
 * asking the user. Module and text rows are deleted, but a card's row stays and only its type is
 * set to 0.
 */
#include "KorvelAccessories.h"

#include "common/BusDeviceData.h"
#include "common/General.h"
#include "common/TextDescriptor.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/frmNewBusText.h"
#include "controls/pages/PageGridColumns.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/StandardIcons.h"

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
// Positions of the leading columns in the list that buildModuleGrid passes to addGrid, counted
// from 0. dataSourceChanged uses ModulePartition, 4, to reach the Partition column, so a column
// inserted before it there must be added here too.
enum ModuleColumn { Bus, Unit, ModuleDeviceId, ModuleType, ModulePartition };

// The stored brightness is a step from 0 to 4, each worth 25%: a stored 3 shows as 75%.
const QList<GridValueItem> BrightnessItems { { 0, QStringLiteral("0%") }, { 1, QStringLiteral("25%") },
    { 2, QStringLiteral("50%") }, { 3, QStringLiteral("75%") }, { 4, QStringLiteral("100%") } };

// Gives back the raw answer of the message box. Callers compare it with MessageBoxService::Yes, so
// any other result leaves the row as it is.
int yesNo(const QString &question, const QString &title)
{
    return MessageBoxService::instance()->messageBox(
        question, int(MessageBoxService::YesNo) | int(MessageBoxService::Question), title);
}

QPushButton *pictureButton(
    QStyle::StandardPixmap picture, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(StandardIcons::icon(picture));
    button->setObjectName(name);
    button->setToolTip(tip);
    // The button has a picture and no text, so the tip also serves as the name that screen readers
    // announce.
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
    // The columns are set up before any record set exists, so the functions given to them must
    // look up rows and members when called, not now.
    setValidation({ QStringLiteral("Accessory") });
    buildModuleGrid();
    buildTextGrid();
    buildCardGrid();

    connect(m_deleteModule, &QPushButton::clicked, this, &KorvelAccessories::deleteModules);
    connect(m_addText, &QPushButton::clicked, this, &KorvelAccessories::addText);
    connect(m_deleteText, &QPushButton::clicked, this, &KorvelAccessories::deleteTexts);
    connect(m_removeCard, &QPushButton::clicked, this, &KorvelAccessories::removeCards);

    // Frames a grid with its buttons in a column at its right; the stretch below keeps the buttons
    // at the top. The grid and buttons were created as children of the page, and adding them to
    // the box's layout makes the box their parent.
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
    // The stretch factors give the modules three fifths of the height, and the texts three fifths
    // of the width below them.
    layout->addWidget(section(QStringLiteral("Bus devices"), m_moduleGrid, { m_deleteModule }), 3);
    auto *lower = new QHBoxLayout;
    lower->addWidget(section(QStringLiteral("Bus text"), m_textGrid, { m_addText, m_deleteText }), 3);
    lower->addWidget(section(QStringLiteral("Dockett cards"), m_cardGrid, { m_removeCard }), 2);
    layout->addLayout(lower, 2);
    // Each grid is followed by its own buttons. Without these calls the focus would follow the
    // order of creation, which is all three grids first and then all the buttons.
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
    const QString table = QStringLiteral("tblAccessoryModules");
    // Used only while the column list is built, so holding the local table name by reference is
    // enough here.
    const auto col = [&table](const char *caption, const char *column) {
        return PageField::grid(table, QString::fromLatin1(column)).label(QString::fromLatin1(caption));
    };
    // Reads one of the row's CapabilityByte1 to CapabilityByte4 values. The column functions below
    // take a copy of this lambda because they are called after buildModuleGrid has returned.
    const auto byte = [this](int row, int n) {
        return m_modules->rowValue(row, QStringLiteral("CapabilityByte%1").arg(n)).toInt();
    };
    m_modules->setKeyColumn(QStringLiteral("BusNumber"));
    m_modules->setCellTips(true);
    m_moduleGrid->setObjectName(QStringLiteral("grdBusModules"));
    m_moduleGrid->setRecordSetModel(m_modules);
    // The Partition list holds just "Not Assigned" until dataSourceChanged knows the partition
    // count. For a row that is not a touchpad, the brightness cell is locked and its one list item
    // carries the row's own stored value, so "N/A" matches whatever number is there: with
    // CapabilityByte3 of 63 and a stored 2, the item is 2 shown as "N/A".
    addGrid(m_moduleGrid,
        {
            col("Bus", "BusNumber").locked(),
            col("Unit", "UnitNumber").locked(),
            PageField::shown(QStringLiteral("Device ID"),
                [this](int row) {
                    return DeviceId::displayFromHex(
                        m_modules->rowValue(row, QStringLiteral("DeviceID")).toString());
                }),
            PageField::shown(QStringLiteral("Type"),
                [this, byte](int row) {
                    return BusDeviceData::getDeviceName(byte(row, 1), byte(row, 2), byte(row, 3),
                        byte(row, 4), m_modules->rowValue(row, QStringLiteral("NumberInputs")).toInt());
                })
                .width(200),
            col("Partition", "Partition").values({ { 0, QStringLiteral("Not Assigned") } }),
            col("Inputs", "NumberInputs").locked().hidden(),
            col("Outputs", "NumberRelayOutputs").locked().hidden(),
            // Only a touchpad has a brightness; the others show "N/A".
            col("Touchpad brightness", "TouchPadBrightness")
                .values(BrightnessItems)
                .width(140)
                .lockedWhen([byte](int row) { return !isTouchpad(byte(row, 3)); })
                .itemsInRow([this, byte](int row) {
                    if (isTouchpad(byte(row, 3)))
                        return BrightnessItems;
                    return QList<GridValueItem> { { m_modules->rowValue(
                                                        row, QStringLiteral("TouchPadBrightness")),
                        QStringLiteral("N/A") } };
                }),
        });
    m_moduleGrid->setRecordSelectors(true, true);
}

void KorvelAccessories::buildTextGrid()
{
    const QString table = QStringLiteral("tblBusModuleText");
    m_texts->setKeyColumn(QStringLiteral("Index"));
    m_texts->setCellTips(true);
    m_textGrid->setObjectName(QStringLiteral("grdBusText"));
    m_textGrid->setRecordSetModel(m_texts);
    // DeviceID and Text each appear twice: a visible column in readable form, edited through the
    // stored one, and a hidden column with the stored form. The largest six-digit hex id, FFFFFF,
    // is 16777215 in decimal, so eight typed digits are enough. The vocabulary is fetched through
    // a function because m_descriptor is still null when this runs and is replaced with each data
    // source.
    addGrid(m_textGrid,
        {
            PageField::grid(table, QStringLiteral("Index")).label(QStringLiteral("Index")).locked(),
            PageField::grid(table, QStringLiteral("DeviceID"))
                .label(QStringLiteral("Device ID"))
                .length(8)
                .editedThrough(QStringLiteral("DeviceID"))
                .refusalTitle(QStringLiteral("ERROR"))
                .checkedInRow([this](int, const QVariant &typed, QString *error) {
                    return checkedDeviceId(typed, error);
                }),
            PageField::grid(table, QStringLiteral("Text"))
                .label(QStringLiteral("Text"))
                .width(220)
                .editedThrough(QStringLiteral("Text"))
                // Without a vocabulary (tblText could not be read) the stored lists
                // can be neither shown as words nor typed.
                .panelText([this] { return m_descriptor.get(); }),
            // The stored forms the two columns above show and edit.
            PageField::grid(table, QStringLiteral("DeviceID")).label(QStringLiteral("DeviceID")).hidden(),
            PageField::grid(table, QStringLiteral("Text")).label(QStringLiteral("Stored text")).hidden(),
        });
    m_textGrid->setRecordSelectors(true, true);
}

void KorvelAccessories::buildCardGrid()
{
    const QString table = QStringLiteral("tblAccessoryModules");
    // The grid only lists the cards. Their one change, the removal, is written by removeCards
    // through the record set.
    m_cards->setReadOnly(true);
    m_cards->setKeyColumn(QStringLiteral("UnitNumber"));
    m_cards->setCellTips(true);
    m_cardGrid->setObjectName(QStringLiteral("grdDocketts"));
    m_cardGrid->setRecordSetModel(m_cards);
    // Type 0, "None", is also what removeCards writes, so a removed card stays listed under its
    // number with that type.
    addGrid(m_cardGrid,
        {
            PageField::grid(table, QStringLiteral("UnitNumber")).label(QStringLiteral("Card")),
            PageField::grid(table, QStringLiteral("DockettType"))
                .label(QStringLiteral("Type"))
                .values({ { 0, QStringLiteral("None") }, { 1, QStringLiteral("Unknown") },
                    { 2, QStringLiteral("NAC Supervised Output") }, { 3, QStringLiteral("Input") },
                    { 4, QStringLiteral("Output") }, { 5, QStringLiteral("4 Zone Smoke Loop") },
                    { 6, QStringLiteral("24V Smoke Loop") }, { 7, QStringLiteral("Unknown") },
                    { 8, QStringLiteral("Combo Input/Output") }, { 9, QStringLiteral("Unknown") },
                    { 10, QStringLiteral("Trouble") } })
                .width(180),
        });
    m_cardGrid->setRecordSelectors(true, true);
}

void KorvelAccessories::dataSourceChanged()
{
    // With no data source, or one of another kind, the three models are detached from their record
    // sets and nothing else is read.
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    if (!source) {
        for (PageRowModel *model : std::initializer_list<PageRowModel *> { m_modules, m_texts, m_cards })
            model->setRecordSet(nullptr);
        return;
    }
    RecordSet *customer = source->Customer();
    RecordSet *system = source->System();
    // A new descriptor is made for each data source, since the words depend on the panel type and
    // revision. It is set up before the text rows are attached below, so those rows are never
    // shown with the words of the account before.
    m_descriptor = std::make_shared<TextDescriptor>();
    m_descriptor->setDescriptorWidth(4);
    m_descriptor->setMaxDescriptorCount(8);
    m_descriptor->setSpecialDescriptorDelimiter(QStringLiteral("%"));
    m_descriptor->setConnection(source->connection());
    try {
        m_descriptor->buildTextRecordSet(customer->value(QStringLiteral("PanelType")).toInt(),
            customer->value(QStringLiteral("PanelRevision")).toInt(), TextDescriptor::Audio);
    } catch (const std::exception &error) {
        // A failure here costs only the vocabulary: the user is told, and the page goes on to load
        // its three grids.
        qCWarning(lcAccessories) << "no bus text vocabulary:" << error.what();
        General::showError(kasTextTableError, QStringLiteral("Error creating Bus Module Text lookup table."),
            General::OkExclamation);
    }

    QList<GridValueItem> partitions { { 0, QStringLiteral("Not Assigned") } };
    // Partitions are numbered from 1, with 0 kept for "Not Assigned". A count of 3 gives the items
    // 0, 1, 2 and 3; a count of 0 leaves just the first.
    const int partitionCount = system->value(QStringLiteral("PartitionCount")).toInt();
    for (int n = 1; n <= partitionCount; ++n)
        partitions << GridValueItem { n, QString::number(n) };
    m_modules->setColumnItems(ModulePartition, partitions);

    m_texts->setRecordSet(source->BusModuleText());
    m_modules->setRecordSet(source->BusModules());
    m_cards->setRecordSet(source->Docketts());
    m_accountId = source->accountId();
    // Must be read before updateTextButtons, which passes this limit on, and after the text rows
    // are attached, as it also passes their record set.
    m_textLimit = system->value(QStringLiteral("TrannelTextIdCount")).toInt();
    updateTextButtons();
    m_deleteModule->setEnabled(rowsOf(m_modules) > 0);
    m_removeCard->setEnabled(rowsOf(m_cards) > 0);
}

// Counts a missing or closed record set as 0 rows, so callers can enable a button by the count
// without checking first.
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
        for (PageRowModel *model : std::initializer_list<PageRowModel *> { m_modules, m_texts, m_cards })
            model->refresh();
    }
    m_shownBefore = true;
}

// Checks a typed decimal id in three steps: its characters, its range, and whether another text
// already uses it. An empty result refuses the edit. The error text is filled for the last two
// steps but left alone for the first, where the validator shows its own box and a second message
// would follow it.
std::optional<QVariant> KorvelAccessories::checkedDeviceId(const QVariant &typed, QString *error) const
{
    const QString text = typed.toString();
    const PageField digits = PageField::grid(QStringLiteral("tblBusModuleText"), QStringLiteral("DeviceID"))
                                 .chars(QStringLiteral("0-9"), PageField::LetterCase::UpperCase);
    // The character-set validator's own error box (error 160, the program's
    // title); the column's boxes titled "ERROR" are the page's own texts.
    if (!digits.typedText(text, true))
        return std::nullopt;
    // Used for the range test and the comparison below. An empty entry fails here too and gets the
    // range message alone, without "is invalid" in front.
    const std::optional<QString> hex = DeviceId::hexFromDecimal(text);
    if (!hex) {
        *error = text.isEmpty() ? DeviceId::rangeMessage()
                                : text + QStringLiteral(" is invalid.\r") + DeviceId::rangeMessage();
        return std::nullopt;
    }
    // The search runs on a clone so that the grid's current row does not move while a cell is
    // being edited. Ids are compared without regard to case, so stored 00AB12 and 00ab12 count as
    // the same device.
    const auto clone = m_texts->recordSet()->clone();
    if (clone->find(
            [&hex](const RecordSet::Row &row) {
                return row.value(QStringLiteral("DeviceID")).toString().compare(*hex, Qt::CaseInsensitive)
                    == 0;
            },
            true)) {
        *error = text + QStringLiteral(" already has text programmed.");
        return std::nullopt;
    }
    // The stored column keeps the id as six hex digits.
    return QVariant(text);
}

// Adds a warning for each kind of connection the module has. One with 8 inputs and no relay
// outputs gets only the line about zone troubles; one with both gets both lines.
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
    // Types 3, 5 and 6 get the warning about zones, 2 and 4 the one about outputs, and the
    // combined type 8 both. The remaining types get the plain question. A type added to the list
    // in buildCardGrid needs a place here if its removal has such effects.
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
    // The result of exec is not looked at: an empty id is the sign that no text is to be added.
    if (id.isEmpty())
        return;
    // A cell still being edited is finished first, while its own row is current, because addNew
    // then starts the row that the values below go into.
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
    // Also reached after a logged database error, so the buttons are set again from the record set
    // either way.
    updateTextButtons();
}

void KorvelAccessories::deleteTexts()
{
    PageGridColumns::RowDeletion deletion;
    // Unlike the modules, which are asked about one by one, texts get this question for a single
    // row and one common question for several.
    deletion.oneRow = [](const RecordSet &row) {
        return QStringLiteral("Do you want to delete the text for device %1?")
            .arg(DeviceId::displayFromHex(row.value(QStringLiteral("DeviceID")).toString()));
    };
    deletion.oneRowTitle = QStringLiteral("Delete device text");
    deletion.severalRows = QStringLiteral("Do you want to delete all of the selected devices?");
    deletion.severalRowsTitle = deletion.oneRowTitle;
    // A deletion frees a place under the text limit, so another text can be added.
    if (PageGridColumns::deleteRows(m_textGrid, deletion) > 0)
        m_addText->setEnabled(true);
    m_deleteText->setEnabled(rowsOf(m_texts) > 0);
}

void KorvelAccessories::removeCards()
{
    RecordSet *rows = m_cards->recordSet();
    if (!rows)
        return;
    // With exactly one row selected, the record set's current row is used in place of the
    // selection, provided it stands on a row. Two or more selected rows are taken as they are, and
    // an empty selection asks nothing.
    QList<RecordSet::Bookmark> chosen = m_cardGrid->selectedBookmarks();
    if (chosen.size() == 1 && !rows->isBOF() && !rows->isEOF())
        chosen = { rows->bookmark() };
    try {
        // The clone moves from card to card, so the position of the grid's own record set stays
        // put while the questions are open.
        const auto clone = rows->clone();
        for (RecordSet::Bookmark bookmark : std::as_const(chosen)) {
            clone->setBookmark(bookmark);
            // Each card has its own question, and a yes is written at once. The try block
            // surrounds the whole loop, so a database error also ends the questions for the cards
            // that are left.
            if (yesNo(cardQuestion(*clone), QStringLiteral("Delete devices")) == MessageBoxService::Yes)
                clone->setValue(QStringLiteral("DockettType"), 0);
        }
    } catch (const DbError &error) {
        // The remove button needs no update afterwards, because the rows stay and their number
        // does not change.
        qCWarning(lcAccessories) << "could not remove a card:" << error.text();
    }
}
