/*
 * Shows the partitions in one editable grid with three system options below it. When a data source
 * arrives, dataSourceChanged() builds the two text vocabularies, hands the rows to the model,
 * makes sure partition 1 is enabled and shows or hides the area options by panel revision. The
 * grid columns hold lambdas that read m_audioText, m_idleText and m_globalAccounts when asked, so
 * the constructor can run before there is any data. Ticking or loading the global account option
 * changes m_globalAccounts, which the locks of both account number columns consult.
 */
#include "KorvelPartitionGeneral.h"

#include "common/General.h"
#include "common/TextDescriptor.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/PageRowModel.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelPartitionGeneral);

Q_LOGGING_CATEGORY(lcPartitionGeneral, "korvel.pages.partitiongeneral")

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

const QString Table = QStringLiteral("tblPartition");

// An account number as the panel takes it: hexadecimal digits, upper-cased,
// padded on the left with zeros to 8; an emptied cell holds the zero number.
PageField accountNumber(const char *column, const char *caption)
{
    // An entry of "1a2" is upper-cased to "1A2" and padded to "000001A2". Length and padding must
    // stay equal, since the stored number has a fixed width of 8.
    return PageField::grid(Table, s(column))
        .label(s(caption))
        .as(PageField::Kind::Text)
        .chars(s("0-9A-F"), PageField::LetterCase::UpperCase)
        .length(8)
        .pad(8)
        .checkedInRow([](int, const QVariant &edited, QString *) -> std::optional<QVariant> {
            // Clearing the cell is answered with the zero number in place of an empty value. The
            // check returns a value in both cases and leaves the message argument alone, so it
            // corrects but does not refuse.
            if (edited.toString().isEmpty())
                return QVariant(s("00000000"));
            return edited;
        })
        .width(130);
}

} // namespace

KorvelPartitionGeneral::KorvelPartitionGeneral(QWidget *parent)
    : ProgrammingPage(parent)
    , m_grid(new RecordSetGridView(this))
    , m_model(new PageRowModel(this))
    , m_areaOptions(new QGroupBox(s("Area options"), this))
    , m_note(new QLabel(
          s("* Options on this tab that are not set in the General Partition table are transferred "
            "with system information."),
          this))
{
    Validation steps;
    steps.title = s("Partition General");
    setValidation(steps);

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(s("&General partition settings"), this);
    caption->setBuddy(m_grid);
    layout->addWidget(caption);
    m_grid->setObjectName(s("grdPartitionGeneral"));
    m_grid->setRecordSetModel(m_model);
    // The columns marked sortsByKey() depend on this key: their headers order the rows by
    // partition number and not by the stored descriptor digits.
    m_model->setKeyColumn(s("PartitionNumber"));
    const QColor locked = lockedColor();
    // Global account reporting locks the partitions' own numbers.
    auto globalAccounts = [this](int) { return m_globalAccounts; };
    // The panel texts are shown from descriptor lists: their headers sort by partition.
    addGrid(m_grid,
        {
            PageField::grid(Table, s("PartitionNumber"))
                .label(s("Partition"))
                .locked()
                .width(70)
                .tipInRow(shownTip(PartitionColumn)),
            PageField::grid(Table, s("PartitionEnabled"))
                .label(s("Enabled"))
                .width(70)
                .lockedWhen(
                    [this](int row) { return m_model->rowValue(row, s("PartitionNumber")).toInt() == 1; },
                    locked)
                .tipInRow(menuCodeTip("068")),
            accountNumber("PartitionAccountNumber1", "Account number 1")
                .lockedWhen(globalAccounts, locked)
                .tipInRow(menuCodeTip("116")),
            accountNumber("PartitionAccountNumber2", "Account number 2")
                .lockedWhen(globalAccounts, locked)
                .tipInRow(menuCodeTip("117")),
            PageField::grid(Table, s("PartitionText"))
                .label(s("Audio text"))
                .width(180)
                .sortsByKey()
                .panelText([this] { return m_audioText.get(); })
                .tipInRow(shownTip(AudioColumn)),
            PageField::grid(Table, s("StaticText"))
                .label(s("Keypad idle text"))
                .width(220)
                .sortsByKey()
                .panelText([this] { return m_idleText.get(); })
                .tipInRow(shownTip(IdleColumn)),
            PageField::grid(Table, s("Notes"))
                .label(s("Notes"))
                .length(100)
                .width(220)
                .tipInRow(shownTip(NotesColumn)),
        });
    // Keeps the partition number in sight while the wide text and notes columns are scrolled
    // sideways.
    m_grid->setFrozenColumnCount(1);
    layout->addWidget(m_grid, 1);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    auto *options = new QHBoxLayout;
    auto *area = new QVBoxLayout(m_areaOptions);
    auto *column = new QVBoxLayout;
    column->addWidget(m_areaOptions);
    options->addLayout(column);
    options->addStretch();
    layout->addLayout(options);
    // The fields are created here but placed by hand below, because two of them belong inside the
    // group box and the third under it. They must exist before fieldControl() and field() are
    // asked for them.
    addFields({
        PageField::system(s("AreaORPartition"), s("PartitionArea"))
            .label(s("&Partitions act as areas"))
            .tip(s("17127")),
        PageField::system(s("RedirectTime"), s("KeypadRedirectTime"))
            .label(s("Touchpad &redirect reset time"))
            .range(5, 60)
            .tip(s("17035")),
        PageField::system(s("GlobalAccountNumbers"), s("GlobalAccount"))
            .label(s("Global &Account Reporting"))
            .tip(s("17093")),
    });
    area->addWidget(fieldControl(s("AreaORPartition")));
    auto *redirect = new QHBoxLayout;
    redirect->addWidget(field(s("RedirectTime"))->labelWidget);
    redirect->addWidget(fieldControl(s("RedirectTime")));
    redirect->addStretch();
    area->addLayout(redirect);
    // Stands outside the group box, so hiding the box does not hide it; showAreaOptions() has to
    // switch it separately.
    column->addWidget(fieldControl(s("GlobalAccountNumbers")));

    // The account-number columns follow the option, loaded or ticked.
    auto *global = qobject_cast<TFCheckbox *>(fieldControl(s("GlobalAccountNumbers")));
    connect(global, &TFCheckbox::valueChanged, this, [this, global] { setGlobalAccounts(global->value()); });

    setBindingOrder({ s("RedirectTime"), s("GlobalAccountNumbers"), s("AreaORPartition") });
}

// Defined here because m_clone is a unique_ptr to RecordSet, which the header only
// forward-declares; deleting it needs the complete type.
KorvelPartitionGeneral::~KorvelPartitionGeneral() = default;

QColor KorvelPartitionGeneral::lockedColor()
{
    return QColor(0x00, 0xFF, 0xFF);
}

// Builds a function that reads the cell each time a tip is wanted, so the tip follows edits. The
// column numbers come from the Column enum, which therefore has to match the order of the list
// given to addGrid().
PageField::RowText KorvelPartitionGeneral::shownTip(int column) const
{
    return [this, column](int row) {
        return QStringLiteral(" %1 ").arg(m_model->data(m_model->index(row, column)).toString());
    };
}

// Joins a 0, the row's partition number and the item code: partition 3 with "116" gives "03116".
// The pointer is kept in the returned function, so the item must be a string literal or live
// equally long.
PageField::RowText KorvelPartitionGeneral::menuCodeTip(const char *item) const
{
    return [this, item](int row) {
        return QStringLiteral("0%1%2")
            .arg(m_model->rowValue(row, s("PartitionNumber")).toInt())
            .arg(QLatin1String(item));
    };
}

void KorvelPartitionGeneral::setGlobalAccounts(bool on)
{
    if (m_globalAccounts == on)
        return;
    // Must be set before the model is told, because the lock rule reads this member when the cells
    // are painted again.
    m_globalAccounts = on;
    // The locks are read as the cells are painted: the account numbers are painted again.
    m_model->rowRulesChanged(Account1Column, Account2Column);
}

// Needs a KorvelDataSource to be set already; dataSourceChanged() checks that before calling. The
// result is never null: after a failure it is a descriptor without a vocabulary, and the operator
// has seen the message given in failure.
std::shared_ptr<TextDescriptor> KorvelPartitionGeneral::makeDescriptor(
    int width, int words, int type, const char *failure)
{
    auto descriptor = std::make_shared<TextDescriptor>();
    descriptor->setDescriptorWidth(width);
    // The count is narrowed to 8 bits, so it must not exceed 255. The audio text uses 8 words of 4
    // digits, up to 32 digits; the idle text 63 words of 2, up to 126.
    descriptor->setMaxDescriptorCount(quint8(words));
    descriptor->setSpecialDescriptorDelimiter(s("%"));
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    // Reading the customer row and the connection stands inside the block too, so an exception
    // from either ends in the same message and the rest of the page still loads.
    try {
        RecordSet *customer = source->Customer();
        descriptor->setConnection(source->connection());
        descriptor->buildTextRecordSet(
            customer->value(s("PanelType")).toInt(), customer->value(s("PanelRevision")).toInt(), type);
    } catch (const std::exception &error) {
        qCWarning(lcPartitionGeneral) << "no partition text vocabulary:" << error.what();
        // The page goes on, without this vocabulary: its column is locked.
        General::showError(TextTableError, s(failure), MessageBoxService::Exclamation);
    }
    return descriptor;
}

// Runs when the source is set, replaced or taken away. Without a usable source the rows are
// detached and the clone dropped; otherwise the steps build on each other and their order matters.
void KorvelPartitionGeneral::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    if (!source) {
        m_model->setRecordSet(nullptr);
        m_clone.reset();
        return;
    }
    RecordSet *partitions = source->Partition();
    // The search for partition 1 walks this clone, so that it does not move the record set the
    // grid works on.
    m_clone = partitions->clone();
    // Both vocabularies are made before the model gets its rows, so the text columns never draw
    // the new rows with the vocabulary of an earlier source.
    m_audioText = makeDescriptor(4, 8, 2, "Error creating Partition Text lookup table.");
    m_idleText = makeDescriptor(2, 63, 1, "Error creating Static Text lookup table.");
    m_model->setRecordSet(partitions);
    // Has to be read before showAreaOptions(), which decides by it. A missing revision converts to
    // 0 and so hides the area options.
    m_revision = quint8(source->Customer()->value(s("PanelRevision")).toInt());
    enablePartitionOne();
    showAreaOptions();
}

void KorvelPartitionGeneral::enablePartitionOne()
{
    // Partition 1 is always enabled; the change is saved like an edit.
    int found = 0;
    RecordSet::Bookmark one = RecordSet::NoBookmark;
    // Walks to the end and does not stop at the first match, because the count decides whether the
    // row may be changed at all.
    for (m_clone->moveFirst(); !m_clone->isEOF(); m_clone->moveNext()) {
        if (m_clone->value(s("PartitionNumber")).toInt() == 1) {
            ++found;
            one = m_clone->bookmark();
        }
    }
    // With no partition 1, or with two rows claiming that number, nothing is written.
    if (found != 1)
        return;
    // The loop has left the clone past its last row, so it must return to the remembered one
    // before reading or writing.
    m_clone->setBookmark(one);
    // Writes only when the partition is disabled, so opening the page does not by itself turn an
    // already correct row into a change.
    if (!m_clone->value(s("PartitionEnabled")).toBool())
        m_clone->setValue(s("PartitionEnabled"), -1);
}

void KorvelPartitionGeneral::showAreaOptions()
{
    // Revision 5 hides the group box, the note and the global account option; revision 6 shows all
    // three.
    const bool areas = m_revision > 5;
    m_areaOptions->setVisible(areas);
    m_note->setVisible(areas);
    fieldControl(s("GlobalAccountNumbers"))->setVisible(areas);
}

// Applies the visibility again at each showing, using the revision stored when the source came.
// Before there is a source the widgets are left as they were built.
void KorvelPartitionGeneral::showEvent(QShowEvent *event)
{
    if (dataSource())
        showAreaOptions();
    ProgrammingPage::showEvent(event);
}
