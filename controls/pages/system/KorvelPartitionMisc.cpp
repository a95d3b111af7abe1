/*
 * Lays out the menu output grid on the left and, on the right, the house codes and output
 * assignments of the selected partition. The constructor only declares columns and fields; rows
 * and the spoken-word vocabulary arrive in dataSourceChanged(). The text column reaches the
 * vocabulary through m_outputText at the moment it needs it, so the vocabulary has to be in place
 * before the model receives its rows.
 */
#include "KorvelPartitionMisc.h"

#include "common/TextDescriptor.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageRowModel.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelPartitionMisc);

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

const QString Table = QStringLiteral("tblMenuOutputControl");
} // namespace

KorvelPartitionMisc::KorvelPartitionMisc(QWidget *parent)
    : PartitionPage(s("Partition X10"), parent)
    , m_grid(new RecordSetGridView(this))
    , m_model(new PageRowModel(this))
{
    auto *row = new QHBoxLayout;
    pageLayout()->addLayout(row, 1);

    auto *left = new QVBoxLayout;
    row->addLayout(left, 3);
    auto *caption = new QLabel(s("Menu &outputs *"), this);
    caption->setBuddy(m_grid);
    left->addWidget(caption);
    m_grid->setObjectName(s("grdMenuOutput"));
    m_grid->setRecordSetModel(m_model);
    m_model->setKeyColumn(s("PartitionNumber"));
    // The columns must stay in the order of the Column enum, through which callers address the
    // cells.
    addGrid(m_grid,
        {
            PageField::grid(Table, s("PartitionNumber")).label(s("Part. #")).locked(),
            PageField::grid(Table, s("OutputNumber")).label(s("Menu Output")).locked(),
            PageField::grid(Table, s("Type"))
                .label(s("Type"))
                .values({ { 0, s("neither") }, { 1, s("light") }, { 2, s("device") }, { 3, s("both") } }),
            // Spoken words, stored as a descriptor list: the header sorts by partition.
            PageField::grid(Table, s("OutputText")).label(s("Text")).sortsByKey().panelText([this] {
                // Read at each request and not captured by value: the pointer is still empty while
                // the grid is built, and dataSourceChanged() replaces it later.
                return m_outputText.get();
            }),
            PageField::grid(Table, s("Notes")).label(s("Notes")).length(100),
        });
    // Partition and output number together identify a row, so both stay in view while the others
    // scroll.
    m_grid->setFrozenColumnCount(2);
    left->addWidget(m_grid, 1);

    auto *right = new QVBoxLayout;
    row->addLayout(right, 2);
    declare(right)
        .field(PageField::partition(s("X10HouseCode1"), s("X10HouseCode1"))
                   .label(s("X-10 House code &1:"))
                   .range(1, 16)
                   .tip(s("xx022")))
        .field(PageField::partition(s("X10HouseCode2"), s("X10HouseCode2"))
                   .label(s("X-10 House code &2:"))
                   .range(1, 16)
                   .tip(s("xx023")));
    auto *assignments = new QGroupBox(s("Non X-10 output assignments"), this);
    auto *columnsLayout = new QHBoxLayout(assignments);
    auto *first = new QFormLayout;
    auto *second = new QFormLayout;
    columnsLayout->addLayout(first);
    columnsLayout->addLayout(second);
    QList<PageField> outputs;
    QStringList firstHalf, secondHalf;
    for (int n = 1; n <= 8; ++n) {
        // The eight fields count from 1, the panel's menu outputs from 33. For n = 1 the property
        // NonX10Output1 maps to the column MenuItem33OutputMap with the tip "xx049"; for n = 8,
        // NonX10Output8 maps to MenuItem40OutputMap with "xx056".
        const int menuOutput = 32 + n;
        // The first two labels end in a blank, as the panel's menus print them.
        const QString label = s("Menu Output %1%2").arg(menuOutput).arg(n <= 2 ? s(" ") : QString());
        outputs << PageField::partition(s("NonX10Output%1").arg(n), s("MenuItem%1OutputMap").arg(menuOutput))
                       .label(label)
                       .range(0, 100)
                       .tip(s("xx%1").arg(48 + n, 3, 10, QLatin1Char('0')));
        (n <= 4 ? firstHalf : secondHalf) << s("NonX10Output%1").arg(n);
    }
    // Creates the controls first; addToForm() then places them by property name, 1 to 4 in the
    // left form and 5 to 8 in the right.
    addFields(outputs);
    addToForm(first, firstHalf);
    addToForm(second, secondHalf);
    right->addWidget(assignments);
    right->addStretch();
    right->addWidget(new QLabel(s("* Transfered as Menu Outputs"), this));

    finishDeclaration();
    // The outputs are bound ahead of the house codes, although the house codes are declared first
    // and stand above them.
    setBindingOrder({ s("PartitionNumber"), s("NonX10Output1"), s("NonX10Output2"), s("NonX10Output3"),
        s("NonX10Output4"), s("NonX10Output5"), s("NonX10Output6"), s("NonX10Output7"), s("NonX10Output8"),
        s("X10HouseCode1"), s("X10HouseCode2") });
}

KorvelPartitionMisc::~KorvelPartitionMisc() = default;

void KorvelPartitionMisc::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    if (!source) {
        m_model->setRecordSet(nullptr);
        return;
    }
    // A vocabulary that cannot be read, no page: the failure is the host's to
    // report. A vocabulary without words is one: its texts read "%UNDEFINED%".
    auto descriptor = std::make_shared<TextDescriptor>();
    // Eight words of 4 digits allow a text of up to 32 digits. The partition page sets up its
    // audio text with the same width, count and vocabulary type 2.
    descriptor->setDescriptorWidth(4);
    descriptor->setMaxDescriptorCount(8);
    descriptor->setSpecialDescriptorDelimiter(s("%"));
    descriptor->setConnection(source->connection());
    RecordSet *customer = source->Customer();
    descriptor->buildTextRecordSet(
        customer->value(s("PanelType")).toInt(), customer->value(s("PanelRevision")).toInt(), 2);
    // Assigned only once the build has succeeded. If it throws, the exception leaves this method
    // with the earlier vocabulary and the earlier rows still in place.
    m_outputText = descriptor;
    // Comes last, so that the text column finds the new vocabulary as soon as the rows appear.
    m_model->setRecordSet(source->MenuOutputControl());
}
