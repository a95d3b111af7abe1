#include "FixedOutputs.h"

#include "KorvelOutputType.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageRowModel.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(FixedOutputs);

namespace
{
const QString Table = QStringLiteral("tblFixedOutputs");

// The red alarm bell beside the grid: decoration only.
QPixmap bellPicture()
{
    QPixmap picture(72, 72);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 0, 0), 2));
    painter.setBrush(QColor(210, 20, 20));
    painter.drawEllipse(QRectF(6, 6, 60, 60));
    painter.setBrush(QColor(90, 90, 90));
    painter.drawEllipse(QRectF(30, 30, 12, 12));
    return picture;
}
} // namespace

FixedOutputs::FixedOutputs(QWidget *parent)
    : ProgrammingPage(parent)
    , m_grid(new RecordSetGridView(this))
    , m_model(new PageRowModel(this))
    , m_mapping(new KorvelOutputType(this))
{
    Validation steps;
    steps.title = QStringLiteral("Fixed Outputs");
    steps.checkFocusedField = false;
    setValidation(steps);

    m_mapping->setObjectName(QStringLiteral("aot1"));
    m_grid->setObjectName(QStringLiteral("grdFixedOutputs"));
    m_grid->setRecordSetModel(m_model);
    m_grid->setRecordSelectors(true, false);
    m_grid->setTabKeyNavigation(false);
    m_model->setKeyColumn(QStringLiteral("PartitionNumber"));
    // The keys of a fixed output are not edited: only its mapping is. A
    // stored type the list lacks shows as "Unknown".
    addGrid(m_grid,
        {
            PageField::grid(Table, QStringLiteral("PartitionNumber"))
                .label(QStringLiteral("Partition"))
                .locked()
                .width(80),
            PageField::grid(Table, QStringLiteral("OutputType"))
                .label(QStringLiteral("Type"))
                .values(types())
                .whenUnoffered(PageField::Unoffered::ShowUnknown)
                .locked()
                .width(110),
        });
    // The mapping being edited is written before the rows move.
    QObject::disconnect(m_grid->horizontalHeader(), SIGNAL(sectionClicked(int)), m_grid, nullptr);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &FixedOutputs::headingClicked);
    // A click on the row the record set already stands on moves no cursor:
    // the grid's own move is followed too (showCurrentRow takes a row once).
    connect(m_model, &RecordSetModel::currentRowChanged, this, &FixedOutputs::showCurrentRow);
    connect(
        m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &FixedOutputs::showCurrentRow);

    auto *box = new QGroupBox(QStringLiteral("Fixed outputs"), this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    boxLayout->addWidget(m_grid);
    box->setMinimumWidth(260);
    auto *bell = new QLabel(this);
    bell->setPixmap(bellPicture());
    bell->setAlignment(Qt::AlignTop);
    auto *top = new QHBoxLayout;
    top->addWidget(box);
    top->addWidget(bell);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top, 1);
    layout->addWidget(m_mapping);
    setTabOrder(m_grid, m_mapping);
}

QList<GridValueItem> FixedOutputs::types()
{
    return { { 0, QStringLiteral("Interior") }, { 1, QStringLiteral("Exterior") },
        { 2, QStringLiteral("Strobe") } };
}

void FixedOutputs::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_mapping->setDataSource(source);
    m_model->setRecordSet(source ? source->FixedOutputs() : nullptr);
}

void FixedOutputs::showCurrentRow()
{
    RecordSet *rows = m_model->recordSet();
    if (!rows || !rows->isOpen() || rows->isBOF() || rows->isEOF()
        || rows->status() == RecordSet::RowStatus::Deleted)
        return;
    // The row shown already: it is not taken (and checked) a second time.
    if (m_mapping->bookmark().isValid() && m_mapping->bookmark().toLongLong() == qint64(rows->bookmark()))
        return;
    m_mapping->setBookmark(rows->bookmark());
}

void FixedOutputs::headingClicked(int column)
{
    m_mapping->SaveFixedOutput();
    m_grid->sortByHeader(column);
}
