/*
 * Edits an account's access codes: the dealer and downloader codes and the code length above a
 * grid of the single codes. dataSourceChanged() derives the counts the rest relies on, above all
 * m_highestFixed, the last reserved code number, and only then gives the model its record set.
 * Cell rules refuse or adjust single entries, insertCode() and deleteCodes() change the rows, and
 * lengthCheck() and duplicateCheck() look at the whole set when the page is validated.
 * m_codeLength, fed by the code length field, is shared by the Code cell's rule and lengthCheck().
 */
#include "KorvelAccessCode.h"

#include "common/FilterValidator.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/TextDescriptor.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/KeyTests.h"
#include "controls/pages/PageGridColumns.h"
#include "controls/pages/PageRowModel.h"
#include "controls/texts/AuthorityLevelText.h"
#include "frmNewUserCode.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/StandardIcons.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

KORVEL_REGISTER_CLASS(KorvelAccessCode);

Q_LOGGING_CATEGORY(lcAccessCode, "korvel.pages.accesscode")

namespace
{
// Positions in the list given to addGrid() in buildGrid(); the two must keep the same order.
// Partition and Code are passed to the model as column numbers, so a column put in ahead of them
// would send the partition list or the digit limit to the wrong column.
enum Column {
    Description,
    Partition,
    Code,
    Authority,
    LimitingType,
    Limit,
    UserTextShown,
    Notes,
    UserTextStored
};

const QString DealerCode = QStringLiteral("DealerCode");
const QString DownLoaderCode = QStringLiteral("DownLoaderCode");
const QString AccessCodeLength = QStringLiteral("AccessCodeLength");
const QString UserCodeCount = QStringLiteral("UserCodeCount");
constexpr int DealerLength = 6;
constexpr int DownloaderLength = 5;
// Levels from here up cannot be entered and lock their cell; 252, the highest in the popup, is
// just below.
constexpr int FirstRefusedAuthority = 253;
// The Code column's width before the code length is known.
constexpr int DesignedCodeLength = 6;

bool onlyDigits(const QString &text)
{
    FilterValidator digits;
    digits.setCharSet(QStringLiteral("0-9"));
    return digits.isValid(text, true);
}

bool lengthError(const QString &text)
{
    MessageBoxService::instance()->messageBox(text, MessageBoxService::OkOnly, QStringLiteral("Error"));
    return false;
}
} // namespace

KorvelAccessCode::KorvelAccessCode(QWidget *parent)
    : ProgrammingPage(parent)
    , m_model(new PageRowModel(this))
    , m_grid(new RecordSetGridView(this))
    , m_insert(new QPushButton(QStringLiteral("&Insert Code"), this))
    , m_delete(new QPushButton(QStringLiteral("&Delete Code"), this))
    , m_codes(new QFormLayout)
    , m_dealerDisabled(new QLabel(QStringLiteral("Inadequate authority"), this))
    , m_downloaderDisabled(new QLabel(QStringLiteral("Inadequate authority"), this))
{
    setValidation({ QStringLiteral("Access Code") });

    addFields({
        PageField::system(DealerCode, QStringLiteral("DealerAccessCode"))
            .label(QStringLiteral("D&ealer access code:"))
            .length(DealerLength)
            .tip(QStringLiteral("17107"))
            .checkedBy([](ProgrammingPage *, const QVariant &value) {
                const QString code = value.toString();
                if (!onlyDigits(code))
                    return false;
                // A blank dealer code passes this test, one of one to five digits does not.
                if (!code.isEmpty() && code.size() < DealerLength)
                    return lengthError(
                        QStringLiteral("Dealer code must be blank or %1 characters long.").arg(DealerLength));
                return true;
            }),
        PageField::system(DownLoaderCode, QStringLiteral("DownLoaderAccessCode"))
            .label(QStringLiteral("Do&wnloader access code:"))
            .length(DownloaderLength)
            .tip(QStringLiteral("17108"))
            .checkedBy([](ProgrammingPage *, const QVariant &value) {
                const QString code = value.toString();
                if (!onlyDigits(code))
                    return false;
                // Unlike the dealer code, a blank downloader code is refused here as too short.
                if (code.size() < DownloaderLength)
                    return lengthError(QStringLiteral("Downloader access code must be %1 characters long.")
                                           .arg(DownloaderLength));
                return true;
            }),
        PageField::system(AccessCodeLength, QStringLiteral("AccessCodeLength"))
            .label(QStringLiteral("Access code &length:"))
            .range(4, 6)
            .tip(QStringLiteral("50013")),
        PageField::system(UserCodeCount, QStringLiteral("AccessCodeCount")),
    });
    fieldControl(DealerCode)->setObjectName(QStringLiteral("txtDealerCode"));
    fieldControl(DownLoaderCode)->setObjectName(QStringLiteral("txtDownLoaderCode"));
    fieldControl(AccessCodeLength)->setObjectName(QStringLiteral("ntrAccessCodeLength"));
    fieldControl(UserCodeCount)->setObjectName(QStringLiteral("txtUserCodeCount"));
    // The count is kept as a hidden field because insertCode() reads it to limit the numbers it
    // offers.
    fieldControl(UserCodeCount)->hide();
    m_dealerDisabled->setObjectName(QStringLiteral("lblDealerDisable"));
    m_downloaderDisabled->setObjectName(QStringLiteral("lblDownloaderDisable"));

    // Each code's row is followed directly by its "Inadequate authority" row. showEvent() finds
    // the second one as row + 1, so nothing may be put between them.
    addToForm(m_codes, { DealerCode });
    m_codes->addRow(QStringLiteral("Dealer access code:"), m_dealerDisabled);
    addToForm(m_codes, { DownLoaderCode });
    m_codes->addRow(QStringLiteral("Downloader access code:"), m_downloaderDisabled);
    addToForm(m_codes, { AccessCodeLength });

    connect(this, &ProgrammingPage::fieldChanged, this, [this](const QString &property) {
        if (property.compare(AccessCodeLength, Qt::CaseInsensitive) == 0)
            setCodeLength(fieldValue(AccessCodeLength).toInt());
    });

    buildGrid();

    m_insert->setObjectName(QStringLiteral("cmdInsert"));
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    m_insert->setIcon(StandardIcons::icon(QStyle::SP_FileDialogNewFolder));
    m_delete->setIcon(StandardIcons::icon(QStyle::SP_TrashIcon));
    connect(m_insert, &QPushButton::clicked, this, &KorvelAccessCode::insertCode);
    connect(m_delete, &QPushButton::clicked, this, &KorvelAccessCode::deleteCodes);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    auto *note = new QLabel(
        QStringLiteral("* Options above the line are transferred with System information."), this);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_insert);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(m_grid, 1);
    gridRow->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_codes);
    layout->addWidget(line);
    layout->addWidget(note);
    layout->addLayout(gridRow, 1);
    setTabOrder(fieldControl(AccessCodeLength), m_grid);
    setTabOrder(m_grid, m_insert);
    setTabOrder(m_insert, m_delete);
}

KorvelAccessCode::~KorvelAccessCode() = default;

void KorvelAccessCode::buildGrid()
{
    const QString table = QStringLiteral("tblAccess");
    const auto stored
        = [this](int row, const char *field) { return m_model->rowValue(row, QString::fromLatin1(field)); };
    const auto fixed = [this](int row) { return isFixedRow(row); };
    const QColor fixedBackground(0x00, 0xFF, 0xFF);
    // The code's digits, as the Code cell takes them (error 160 for others).
    const PageField digits
        = PageField::grid(table, QStringLiteral("CodeDigits")).chars(QStringLiteral("0-9"));
    m_model->setKeyColumn(QStringLiteral("Id"));
    m_grid->setObjectName(QStringLiteral("grdAccessCode"));
    m_grid->setRecordSetModel(m_model);
    addGrid(m_grid,
        {
            PageField::grid(table, QStringLiteral("Id"))
                .label(QStringLiteral("Description"))
                .locked()
                .width(140)
                .computed([this, stored](int row) { return codeName(stored(row, "Id").toInt()); }),
            PageField::grid(table, QStringLiteral("PartitionNumber"))
                .label(QStringLiteral("Partition"))
                .values({})
                .lockedWhen(fixed, fixedBackground),
            // The code length in force is the account's (setCodeLength).
            PageField::grid(table, QStringLiteral("CodeDigits"))
                .label(QStringLiteral("Code"))
                .length(DesignedCodeLength)
                .checkedInRow(
                    [this, digits](int, const QVariant &edited, QString *error) -> std::optional<QVariant> {
                        // The order decides what the operator sees: an empty entry is pointed to
                        // the delete button, a character that is no digit gets the error from
                        // typedText(), and only then is the length compared. With a code length of
                        // 4, both 123 and 12345 are refused.
                        const QString code = edited.toString();
                        if (code.isEmpty()) {
                            // The error box itself, with its exclamation icon.
                            General::showError(kddDeleteAccesscode,
                                QStringLiteral("Use the 'Delete Code' button to delete access codes."),
                                General::OkExclamation);
                            return std::nullopt;
                        }
                        if (!digits.typedText(code, error))
                            return std::nullopt;
                        // A code of the wrong length is refused without a message.
                        if (code.trimmed().size() != m_codeLength)
                            return std::nullopt;
                        return code;
                    }),
            PageField::grid(table, QStringLiteral("Authority"))
                .label(QStringLiteral("Authority level"))
                .popup({ { 1, QStringLiteral("1") }, { 2, QStringLiteral("2") }, { 3, QStringLiteral("3") },
                    { 4, QStringLiteral("4") }, { 5, QStringLiteral("5") }, { 6, QStringLiteral("6") },
                    { 7, QStringLiteral("7") }, { 8, QStringLiteral("8") }, { 251, QStringLiteral("Duress") },
                    { 252, QStringLiteral("Full") } })
                // "Primary" and "Installer" are no levels an operator gives: no list opens on them.
                .lockedWhen([fixed, stored](int row) {
                    return fixed(row) || stored(row, "Authority").toInt() >= FirstRefusedAuthority;
                })
                // The fixed codes' cells are coloured as locked, a user's Primary or Installer level is not.
                .backgroundInRow(
                    [fixed, fixedBackground](int row) { return fixed(row) ? fixedBackground : QColor(); })
                .converted([](const QVariant &level) -> QString {
                    return level.isNull() ? QString() : authorityLevelName(level.toInt());
                })
                .checkedInRow([](int, const QVariant &edited, QString *) -> std::optional<QVariant> {
                    // The level is rounded before it is compared and stored: 252.4 is taken as
                    // 252, while 252.5 becomes 253 and is refused. Text that is no number, an
                    // empty one included, is refused too.
                    bool ok = false;
                    const double level = edited.toDouble(&ok);
                    if (!ok || std::lround(level) >= FirstRefusedAuthority)
                        return std::nullopt;
                    return QVariant(qint64(std::lround(level)));
                }),
            PageField::grid(table, QStringLiteral("LimitingType"))
                .label(QStringLiteral("Limiting type"))
                .values({ { 0, QStringLiteral("Permanent") }, { 1, QStringLiteral("Use") },
                    { 2, QStringLiteral("Day") } })
                .lockedWhen(fixed, fixedBackground)
                .afterWrite([this, stored](int row) {
                    // Keeps Limit in step with the type. Changing from Permanent to Day turns a
                    // limit of 0 into 1, changing from Use to Day keeps a limit of 5, and going
                    // back to Permanent sets 0.
                    const int type = stored(row, "LimitingType").toInt();
                    if (type == 0)
                        m_model->writeStored(row, QStringLiteral("Limit"), 0);
                    else if ((type == 1 || type == 2) && stored(row, "Limit").toInt() == 0)
                        m_model->writeStored(row, QStringLiteral("Limit"), 1);
                }),
            PageField::grid(table, QStringLiteral("Limit"))
                .label(QStringLiteral("Limit"))
                .as(PageField::Kind::Number)
                .lockedWhen(fixed, fixedBackground)
                // A refused limit only takes the entry back; the page may still be left.
                .refusalCancels()
                .checkedInRow(
                    [stored](int row, const QVariant &edited, QString *) -> std::optional<QVariant> {
                        if (stored(row, "LimitingType").toInt() == 0)
                            return QVariant(0);
                        const QString typed = edited.toString().trimmed();
                        if (!General::allDigits(typed))
                            return std::nullopt;
                        // Cutting to nine digits keeps the number well inside qint64. Twenty nines
                        // would otherwise fail to convert and give 0, hence a limit of 1; cut,
                        // they are 999999999 and clamp to 255. An entry of 0 becomes 1.
                        return QVariant(qBound(qint64(1), typed.left(9).toLongLong(), qint64(255)));
                    }),
            PageField::grid(table, QStringLiteral("UserText"))
                .label(QStringLiteral("User text"))
                .editedThrough(QStringLiteral("UserText"))
                // Without a vocabulary the stored lists can be neither shown as words nor typed.
                .panelText([this] { return m_userText.get(); })
                .checkedInRow([](int, const QVariant &edited, QString *) -> std::optional<QVariant> {
                    // dataSourceChanged() makes this character the delimiter of special
                    // descriptors, so it cannot stand for itself in a text.
                    if (edited.toString().contains(QLatin1Char('%'))) {
                        // The error box itself, with its exclamation icon.
                        General::showError(kacIllegalTextToken,
                            QStringLiteral("Access code text does not support special tokens"),
                            General::OkExclamation);
                        return std::nullopt;
                    }
                    return edited;
                }),
            PageField::grid(table, QStringLiteral("Notes")).label(QStringLiteral("Notes")).length(100),
            // The stored descriptor list the "User text" column shows and edits.
            PageField::grid(table, QStringLiteral("UserText")).label(QStringLiteral("UserText")).hidden(),
        });
    m_grid->setRecordSelectors(true, true);
    m_grid->setFrozenColumnCount(1);
}

void KorvelAccessCode::setCodeLength(int length)
{
    // A length outside 0 to 6 is pulled in, so 8 gives 6. Stored codes are not rewritten here;
    // after a change from 4 to 6, lengthCheck() reports the four-digit ones.
    m_codeLength = qBound(0, length, DesignedCodeLength);
    // The cell takes as many digits as the account's codes have.
    m_model->setColumnLength(Code, m_codeLength);
}

QString KorvelAccessCode::authorityLevelName(int authority)
{
    return AuthorityLevelText::name(authority);
}

// With two partitions and panel revision 6, m_highestFixed is 3: number 0 is Installer, 1 and 2
// are partition primaries, 3 is Primary Global and 4 is User 4. With revision 5, m_highestFixed is
// 2 and 3 is already User 3.
QString KorvelAccessCode::codeName(int number) const
{
    if (number == 0)
        return QStringLiteral("Installer");
    if (number >= 1 && number <= m_partitionCount)
        return QStringLiteral("Partition %1 primary").arg(number);
    if (number == m_highestFixed && m_panelRevision > 5)
        return QStringLiteral("Primary Global");
    return QStringLiteral("User %1").arg(number);
}

// One comparison is enough because the reserved numbers are the lowest ones. An Id that is Null
// reads as 0 and counts as fixed.
bool KorvelAccessCode::isFixedRow(int row) const
{
    return m_model->rowValue(row, QStringLiteral("Id")).toInt() <= m_highestFixed;
}

int KorvelAccessCode::rowCount() const
{
    RecordSet *rows = m_model->recordSet();
    return rows && rows->isOpen() ? rows->recordCount() : 0;
}

void KorvelAccessCode::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    if (!source) {
        m_model->setRecordSet(nullptr);
        return;
    }
    RecordSet *customer = source->Customer();
    RecordSet *system = source->System();
    m_panelRevision = customer->value(QStringLiteral("PanelRevision")).toInt();
    m_partitionCount = system->value(QStringLiteral("PartitionCount")).toInt();
    // Above revision 5 one more reserved code follows the partition primaries: two partitions give
    // 3 there and 2 otherwise. Names, locks, insertion and deletion depend on this number.
    m_highestFixed = m_panelRevision > 5 ? m_partitionCount + 1 : m_partitionCount;
    m_codeCount = system->value(QStringLiteral("AccessCodeCount")).toInt();
    m_accountId = source->accountId();

    // Built anew for each source, since panel type and revision go into the vocabulary. The "User
    // text" column fetches the pointer when it converts, so replacing m_userText is enough.
    m_userText = std::make_shared<TextDescriptor>();
    m_userText->setDescriptorWidth(2);
    m_userText->setMaxDescriptorCount(20);
    m_userText->setSpecialDescriptorDelimiter(QStringLiteral("%"));
    m_userText->setConnection(source->connection());
    try {
        m_userText->buildTextRecordSet(customer->value(QStringLiteral("PanelType")).toInt(), m_panelRevision,
            TextDescriptor::KeypadDisplay);
    } catch (const std::exception &error) {
        // The cause goes to the log and the operator gets a general message; the setup then goes
        // on, so the grid is still filled.
        qCWarning(lcAccessCode) << "no user text vocabulary:" << error.what();
        General::showError(kacTextTableError, QStringLiteral("Error creating User Text lookup table."),
            General::OkExclamation);
    }
    // Partition 0 is offered only above revision 5, like the Primary Global code. duplicateCheck()
    // treats it as overlapping the other partitions.
    QList<GridValueItem> partitions;
    if (m_panelRevision > 5)
        partitions << GridValueItem { 0, QStringLiteral("Global") };
    for (int n = 1; n <= m_partitionCount; ++n)
        partitions << GridValueItem { n, QString::number(n) };
    m_model->setColumnItems(Partition, partitions);
    // The record set comes after the counts and the partition list, because the names, locks and
    // choices of its rows are worked out from them.
    m_model->setRecordSet(source->AccessCode());
    updateButtons();
}

void KorvelAccessCode::updateButtons()
{
    const int count = rowCount();
    // Insertion stops once the rows reach the account's code count: with a count of 32, the button
    // is off at 32 rows.
    m_insert->setEnabled(m_model->recordSet() && count < m_codeCount);
    m_delete->setEnabled(count > m_highestFixed);
}

void KorvelAccessCode::showEvent(QShowEvent *event)
{
    ProgrammingPage::showEvent(event);
    // Done at each showing and not in the constructor, so the two authority flags count as they
    // stand when the page appears. Of each pair of rows one is visible, the field or the label in
    // its place.
    int row = -1;
    QFormLayout::ItemRole role;
    m_codes->getWidgetPosition(fieldControl(DealerCode), &row, &role);
    m_codes->setRowVisible(row, m_dealerAuthority);
    m_codes->setRowVisible(row + 1, !m_dealerAuthority);
    m_codes->getWidgetPosition(fieldControl(DownLoaderCode), &row, &role);
    m_codes->setRowVisible(row, m_downloaderAuthority);
    m_codes->setRowVisible(row + 1, !m_downloaderAuthority);
    // Rows changed elsewhere while the page was hidden are read again.
    if (m_shownBefore)
        m_model->refresh();
    m_shownBefore = true;
}

void KorvelAccessCode::insertCode()
{
    RecordSet *rows = m_model->recordSet();
    if (!rows)
        return;
    m_insert->setEnabled(false);
    // An edit still open in the grid is committed before the dialog is given the record set and a
    // row is added to it.
    m_grid->commitPendingEdit();
    {
        // The dialog is released after the code was added: it then sorts the
        // codes again, so that the new one takes its place in the grid's order.
        frmNewUserCode dialog(this);
        dialog.setAccessCodeRecordset(rows);
        // Code numbers start at 0, so the highest is one below the count: with m_highestFixed at 3
        // and a count of 32 the dialog is given 4 to 31.
        dialog.setMinimumUserId(m_highestFixed + 1);
        dialog.setMaximumUserId(fieldValue(UserCodeCount).toInt() - 1);
        dialog.exec();
        const int chosen = dialog.newUserId();
        if (chosen > 0) {
            try {
                rows->addNew();
                rows->setValue(QStringLiteral("AccountId"), m_accountId);
                rows->setValue(QStringLiteral("Id"), chosen);
                rows->setValue(QStringLiteral("PartitionNumber"), 1);
                rows->setValue(QStringLiteral("Authority"), 1);
                // Limit 0 with limiting type 0 is the pair the grid keeps for a permanent code. No
                // digits are set here, and a code left empty fails lengthCheck() unless the code
                // length is 0.
                rows->setValue(QStringLiteral("Limit"), 0);
                rows->setValue(QStringLiteral("LimitingType"), 0);
                noteSchedules(chosen);
            } catch (const DbError &error) {
                qCWarning(lcAccessCode) << "could not add code" << chosen << ":" << error.text();
            }
        }
    }
    updateButtons();
    if (m_insert->isEnabled())
        m_insert->setFocus();
}

// Tells the operator when the number just given already has schedules in the action record set.
// One message is enough whichever schedule column is set, so the loop ends at the first.
void KorvelAccessCode::noteSchedules(int number)
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    RecordSet *actions = source ? source->Action() : nullptr;
    if (!actions || actions->recordCount() == 0)
        return;
    // A clone is searched so that the current row of the source's own record set stays where it
    // is.
    const auto clone = actions->clone();
    if (!clone->find(
            [number](const RecordSet::Row &row) {
                return row.value(QStringLiteral("ObjectNumber")).toInt() == number;
            },
            true))
        return;
    for (int s = 1; s <= 32; ++s) {
        if (clone->value(QStringLiteral("Schedule%1").arg(s)).toBool()) {
            MessageBoxService::instance()->messageBox(
                QStringLiteral("User code %1 has schedules programmed.").arg(number),
                MessageBoxService::OkOnly, QStringLiteral("Note"));
            return;
        }
    }
}

void KorvelAccessCode::deleteCodes()
{
    // Only the rules and texts are set up here; deleteRows() gets them together with the grid. The
    // decision goes by code number: with m_highestFixed at 3, code 3 is refused with "Primary
    // Global may not be deleted." and code 4 may go.
    PageGridColumns::RowDeletion deletion;
    // A fixed code is refused (for one row instead of the question).
    deletion.mayDelete = [this](const RecordSet &row) {
        const int number = row.value(QStringLiteral("Id")).toInt();
        if (number > m_highestFixed)
            return true;
        General::showError(
            kacDeleteFixedCode, codeName(number) + QStringLiteral(" may not be deleted."), General::OkOnly);
        return false;
    };
    deletion.oneRow = [this](const RecordSet &row) {
        return QStringLiteral("Do you wish to delete %1 code?")
            .arg(codeName(row.value(QStringLiteral("Id")).toInt()));
    };
    deletion.severalRows = QStringLiteral("Do you wish to delete all of the selected codes?");
    deletion.severalRowsTitle = QStringLiteral("Delete access codes");
    PageGridColumns::deleteRows(m_grid, deletion);
    m_delete->setEnabled(rowCount() > m_highestFixed);
    updateButtons();
}

// Length goes first, so that codes not yet entered are reported as having the wrong length and not
// as duplicates of each other, and one message is shown at a time.
bool KorvelAccessCode::pageChecks()
{
    if (!lengthCheck())
        return false;
    return duplicateCheck();
}

// Runs the same two checks as pageChecks(), but first commits an edit still open in the grid, so
// that the checks see what was typed.
bool KorvelAccessCode::Validate()
{
    m_grid->commitPendingEdit();
    return lengthCheck() && duplicateCheck();
}

bool KorvelAccessCode::lengthCheck()
{
    RecordSet *rows = m_model->recordSet();
    if (!rows || !rows->isOpen())
        return true;
    // Walking a clone leaves the grid's current row alone. Fixed codes are checked like the
    // others, and a row without digits has length 0, which fails unless m_codeLength is 0. The
    // first bad row ends the walk.
    const auto clone = rows->clone();
    for (clone->moveFirst(); !clone->isEOF(); clone->moveNext()) {
        const QString code = clone->value(QStringLiteral("CodeDigits")).toString().trimmed();
        if (code.size() != m_codeLength) {
            General::showError(kacInvalidCodeLenError,
                codeName(clone->value(QStringLiteral("Id")).toInt())
                    + QStringLiteral(" code length is invalid."),
                General::OkExclamation);
            return false;
        }
    }
    return true;
}

// Equal digits conflict when both codes have the same partition, when one has partition 0 or when
// one is the Installer code. So 1234 may be used in partitions 1 and 2, but not in 1 and 0.
bool KorvelAccessCode::duplicateCheck()
{
    RecordSet *rows = m_model->recordSet();
    if (!rows || !rows->isOpen())
        return true;
    // The rows are copied once, so comparing pairs needs no moves in the record set. Inside this
    // function the name hides the column number Code.
    struct Code {
        int number;
        int partition;
        QString digits;
    };
    QList<Code> codes;
    codes.reserve(rows->recordCount());
    const auto clone = rows->clone();
    for (clone->moveFirst(); !clone->isEOF(); clone->moveNext())
        codes << Code { clone->value(QStringLiteral("Id")).toInt(),
            clone->value(QStringLiteral("PartitionNumber")).toInt(),
            clone->value(QStringLiteral("CodeDigits")).toString() };
    // Codes with equal digits, in record-set order; only they can conflict.
    QHash<QString, QList<int>> byDigits;
    for (int i = 0; i < codes.size(); ++i)
        byDigits[codes.at(i).digits] << i;
    // Indexes of the pair to report, -1 while there is none. QHash gives its groups in no fixed
    // order, so the lowest pair is kept across the groups; otherwise the same data could name
    // different codes. With equal digits at 0 and 3 and others at 1 and 2, all in one partition, 0
    // and 3 are named whichever group comes first.
    int firstI = -1;
    int firstJ = -1;
    for (const QList<int> &same : std::as_const(byDigits)) {
        for (int a = 0; a < same.size(); ++a) {
            // Indexes rise within a group, so the rest of this one cannot give an earlier pair.
            if (firstI >= 0 && same.at(a) > firstI)
                break;
            for (int b = a + 1; b < same.size(); ++b) {
                const Code &one = codes.at(same.at(a));
                const Code &other = codes.at(same.at(b));
                const bool conflict = one.number == 0 || other.number == 0 || one.partition == 0
                    || other.partition == 0 || one.partition == other.partition;
                if (conflict) {
                    if (firstI < 0 || same.at(a) < firstI || (same.at(a) == firstI && same.at(b) < firstJ)) {
                        firstI = same.at(a);
                        firstJ = same.at(b);
                    }
                    // The first conflict found for this a has the lowest b, so the later ones need
                    // no look.
                    break;
                }
            }
        }
    }
    if (firstI < 0)
        return true;
    General::showError(kacDuplicateCodeError,
        QStringLiteral("Duplicate code %1 and %2 are both set to %3")
            .arg(codeName(codes.at(firstI).number), codeName(codes.at(firstJ).number),
                codes.at(firstI).digits),
        General::OkExclamation);
    return false;
}
