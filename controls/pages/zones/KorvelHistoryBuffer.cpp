#include "KorvelHistoryBuffer.h"

#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageRowModel.h"
#include "controls/texts/EventTypeTexts.h"
#include "controls/texts/HistoryText.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"

#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelHistoryBuffer);

namespace
{
enum Column { Number, Date, Time, Valid, Partition, GeneralType, SpecificType, Text };
}

KorvelHistoryBuffer::KorvelHistoryBuffer(QWidget *parent)
    : ProgrammingPage(parent)
    , m_model(new PageRowModel(this))
    , m_grid(new RecordSetGridView(this))
{
    Validation steps;
    steps.showForm = false;
    steps.checkFocusedField = false;
    steps.runEvents = false;
    steps.moveFocus = false;
    steps.runEventsAgain = false;
    setValidation(steps);

    QList<GridValueItem> generalTypes;
    for (int type = 0; type < EventTypeTexts::GeneralTypeCount; ++type)
        generalTypes << GridValueItem { type, EventTypeTexts::generalTypeName(type) };
    GridColumn valid = GridColumn::text(QStringLiteral("Valid"), QStringLiteral("IsValid"));
    valid.display = [](const QVariant &stored) {
        return stored.isNull() ? QString() : stored.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    };
    m_model->setColumns({
        GridColumn::number(QStringLiteral("Number"), QStringLiteral("EventNumber")),
        GridColumn::date(QStringLiteral("Date"), QStringLiteral("Date")),
        GridColumn::time(QStringLiteral("Time"), QStringLiteral("Time")),
        valid,
        GridColumn::text(QStringLiteral("Partition"), QString()),
        GridColumn::valueList(QStringLiteral("General type"), QStringLiteral("GeneralType"), generalTypes),
        GridColumn::text(QStringLiteral("Specific type"), QString()),
        GridColumn::text(QStringLiteral("Text"), QString()),
    });
    m_model->setReadOnly(true);
    m_model->setKeyColumn(QStringLiteral("EventNumber"));
    const auto number
        = [this](int row, const char *field) { return m_model->rowValue(row, QString::fromLatin1(field)); };
    m_model->setComputed(Partition,
        [number](int row) { return HistoryText::partitionText(number(row, "PartitionNumber").toInt()); });
    m_model->setComputed(SpecificType, [number](int row) {
        return EventTypeTexts::specificTypeText(
            number(row, "GeneralType").toInt(), number(row, "SpecificType").toInt());
    });
    m_model->setComputed(Text, [number](int row) {
        HistoryText::Event event;
        event.generalType = number(row, "GeneralType").toInt();
        event.specificType = number(row, "SpecificType").toInt();
        event.sensorOrUnitNumber = number(row, "SensorOrUnitNumber").toLongLong();
        event.userId = number(row, "UserId").toLongLong();
        event.misc = number(row, "Misc").toLongLong();
        event.statusFlags = number(row, "StatusFlags").toInt();
        return HistoryText::eventText(event);
    });
    m_grid->setObjectName(QStringLiteral("grdHistory"));
    m_grid->setRecordSetModel(m_model);
    m_grid->setColumnWidth(SpecificType, 180);
    m_grid->setColumnWidth(Text, 220);
    addGrid(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void KorvelHistoryBuffer::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_model->setRecordSet(source ? source->HistoryBuffer() : nullptr);
}
