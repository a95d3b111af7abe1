#include "KorvelPartitionGeneral.h"

#include "PartitionGeneralModel.h"
#include "common/FilterValidator.h"
#include "common/FilterValidatorUC.h"
#include "common/General.h"
#include "common/KorvelError.h"
#include "common/KorvelErrors.h"
#include "common/TextDescriptor.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/PageGridColumns.h"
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
// padded on the left with zeros to 8 ("" becomes "00000000").
std::optional<QString> accountNumber(const QString &typed, QString *error)
{
    FilterValidatorUC validator;
    validator.setCharSet(s("0-9A-F"));
    if (!validator.isValid(typed, false)) {
        if (error)
            *error = General::errorBoxText(KorvelError::codeOf(CommonError::InvalidCharacter.number),
                FilterValidator::errorText(s("0-9A-F")));
        return std::nullopt;
    }
    return (s("00000000") + typed.toUpper().trimmed()).right(8);
}

} // namespace

KorvelPartitionGeneral::KorvelPartitionGeneral(QWidget *parent)
    : ProgrammingPage(parent)
    , m_grid(new RecordSetGridView(this))
    , m_model(new PartitionGeneralModel(this))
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
    m_grid->setFrozenColumnCount(1);
    layout->addWidget(m_grid, 1);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    addGrid(m_grid);

    // Columns; the panel texts get their descriptors with the data source.
    QList<GridColumn> columns = gridColumns({
        PageField::grid(Table, s("PartitionNumber")).label(s("Partition")).locked().width(70),
        PageField::grid(Table, s("PartitionEnabled")).label(s("Enabled")).width(70),
        PageField::grid(Table, s("PartitionAccountNumber1"))
            .label(s("Account number 1"))
            .length(8)
            .width(130),
        PageField::grid(Table, s("PartitionAccountNumber2"))
            .label(s("Account number 2"))
            .length(8)
            .width(130),
        PageField::grid(Table, s("PartitionText")).label(s("Audio text")).width(180),
        PageField::grid(Table, s("StaticText")).label(s("Keypad idle text")).width(220),
        PageField::grid(Table, s("Notes")).label(s("Notes")).length(100).width(220),
    });
    for (int c : { PartitionGeneralModel::Account1Column, PartitionGeneralModel::Account2Column }) {
        columns[c].kind = GridColumn::Kind::Text;
        columns[c].typedText = accountNumber;
    }
    m_model->setColumns(columns);
    m_model->setKeyColumn(s("PartitionNumber"));

    auto *options = new QHBoxLayout;
    auto *area = new QVBoxLayout(m_areaOptions);
    auto *column = new QVBoxLayout;
    column->addWidget(m_areaOptions);
    options->addLayout(column);
    options->addStretch();
    layout->addLayout(options);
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
    column->addWidget(fieldControl(s("GlobalAccountNumbers")));

    // The account-number columns follow the option, loaded or ticked.
    auto *global = qobject_cast<TFCheckbox *>(fieldControl(s("GlobalAccountNumbers")));
    connect(global, &TFCheckbox::valueChanged, this,
        [this, global] { m_model->setGlobalAccounts(global->value()); });

    setBindingOrder({ s("RedirectTime"), s("GlobalAccountNumbers"), s("AreaORPartition") });
}

KorvelPartitionGeneral::~KorvelPartitionGeneral() = default;

std::shared_ptr<TextDescriptor> KorvelPartitionGeneral::makeDescriptor(
    int width, int words, int type, const char *failure)
{
    auto descriptor = std::make_shared<TextDescriptor>();
    descriptor->setDescriptorWidth(width);
    descriptor->setMaxDescriptorCount(quint8(words));
    descriptor->setSpecialDescriptorDelimiter(s("%"));
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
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

void KorvelPartitionGeneral::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    if (!source) {
        m_model->setRecordSet(nullptr);
        m_clone.reset();
        return;
    }
    RecordSet *partitions = source->Partition();
    m_clone = partitions->clone();
    m_audioText = makeDescriptor(4, 8, 2, "Error creating Partition Text lookup table.");
    m_idleText = makeDescriptor(2, 63, 1, "Error creating Static Text lookup table.");
    QList<GridColumn> columns = m_model->columns();
    GridColumn audio = PageGridColumns::descriptorText(s("Audio text"), s("PartitionText"), m_audioText);
    GridColumn idle = PageGridColumns::descriptorText(s("Keypad idle text"), s("StaticText"), m_idleText);
    audio.width = columns.at(PartitionGeneralModel::AudioColumn).width;
    idle.width = columns.at(PartitionGeneralModel::IdleColumn).width;
    // The texts are shown from descriptor lists: their headers sort by partition.
    audio.sortsByKey = true;
    idle.sortsByKey = true;
    // A text whose vocabulary could not be built (said once, above) reads
    // "%UNDEFINED%" and is kept as stored: nothing can be typed into it.
    audio.locked = !m_audioText->hasVocabulary();
    idle.locked = !m_idleText->hasVocabulary();
    columns[PartitionGeneralModel::AudioColumn] = audio;
    columns[PartitionGeneralModel::IdleColumn] = idle;
    m_model->setColumns(columns);
    m_model->setRecordSet(partitions);
    // The new columns reset the grid's panes: widths again, "Partition" fixed.
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).width > 0)
            m_grid->setColumnWidth(c, columns.at(c).width);
    }
    m_grid->setFrozenColumnCount(1);
    m_revision = quint8(source->Customer()->value(s("PanelRevision")).toInt());
    enablePartitionOne();
    showAreaOptions();
}

void KorvelPartitionGeneral::enablePartitionOne()
{
    // Partition 1 is always enabled; the change is saved like an edit.
    int found = 0;
    RecordSet::Bookmark one = RecordSet::NoBookmark;
    for (m_clone->moveFirst(); !m_clone->isEOF(); m_clone->moveNext()) {
        if (m_clone->value(s("PartitionNumber")).toInt() == 1) {
            ++found;
            one = m_clone->bookmark();
        }
    }
    if (found != 1)
        return;
    m_clone->setBookmark(one);
    if (!m_clone->value(s("PartitionEnabled")).toBool())
        m_clone->setValue(s("PartitionEnabled"), -1);
}

void KorvelPartitionGeneral::showAreaOptions()
{
    const bool areas = m_revision > 5;
    m_areaOptions->setVisible(areas);
    m_note->setVisible(areas);
    fieldControl(s("GlobalAccountNumbers"))->setVisible(areas);
}

void KorvelPartitionGeneral::showEvent(QShowEvent *event)
{
    if (dataSource())
        showAreaOptions();
    ProgrammingPage::showEvent(event);
}
