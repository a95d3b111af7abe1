/*
 * Lists stored events in a read-only grid and builds several columns from codes instead of showing
 * the fields as they are. The constructor defines the columns and the callbacks behind them; each
 * callback takes a row number and fetches its fields by name from the model when the text is
 * wanted. Attaching another record set in dataSourceChanged() is therefore enough to change what
 * all columns show.
 */
#include "KorvelHistoryBuffer.h"

#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageRowModel.h"
#include "controls/texts/EventTypeTexts.h"
#include "controls/texts/HistoryText.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"

#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelHistoryBuffer);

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
    // Starts at 0, so a record whose general type is 0 is shown by name and not left without a
    // matching choice.
    for (int type = 0; type < EventTypeTexts::GeneralTypeCount; ++type)
        generalTypes << GridValueItem { type, EventTypeTexts::generalTypeName(type) };
    // Returns the raw QVariant and leaves the conversion to the caller, because some fields are
    // read as int and others as 64-bit numbers. The column callbacks copy this lambda, as they
    // outlive the constructor; only this is captured in it.
    const auto number
        = [this](int row, const char *field) { return m_model->rowValue(row, QString::fromLatin1(field)); };
    const QString table = QStringLiteral("tblHistoryBuffer");
    const auto col = [&table](const char *caption, const char *column) {
        return PageField::grid(table, QString::fromLatin1(column)).label(QString::fromLatin1(caption));
    };
    // Set on the model, so it covers the whole grid and the columns below need no locks of their
    // own.
    m_model->setReadOnly(true);
    m_model->setKeyColumn(QStringLiteral("EventNumber"));
    m_grid->setObjectName(QStringLiteral("grdHistory"));
    m_grid->setRecordSetModel(m_model);
    addGrid(m_grid,
        {
            col("Number", "EventNumber"),
            col("Date", "Date"),
            col("Time", "Time"),
            // Shown as "Yes" or "No", sorted by its own field.
            col("Valid", "IsValid").as(PageField::Kind::Text).converted([](const QVariant &valid) {
                // Null is tested first because toBool() would turn it into false: a record with no
                // value stays blank, 0 reads "No" and 1 reads "Yes".
                return valid.isNull() ? QString()
                    : valid.toBool()  ? QStringLiteral("Yes")
                                      : QStringLiteral("No");
            }),
            PageField::shown(QStringLiteral("Partition"),
                [number](
                    int row) { return HistoryText::partitionText(number(row, "PartitionNumber").toInt()); }),
            col("General type", "GeneralType").values(generalTypes),
            PageField::shown(QStringLiteral("Specific type"),
                [number](int row) {
                    // A specific type has its meaning only together with the general type of the
                    // same row, so both are passed on.
                    return EventTypeTexts::specificTypeText(
                        number(row, "GeneralType").toInt(), number(row, "SpecificType").toInt());
                })
                .width(180),
            PageField::shown(QStringLiteral("Text"),
                [number](int row) {
                    // Gathers the fields the text may depend on from one row. Missing or null
                    // fields become 0. The unit number, user id and misc value are read as 64-bit
                    // numbers, so large stored values are not cut down to int.
                    HistoryText::Event event;
                    event.generalType = number(row, "GeneralType").toInt();
                    event.specificType = number(row, "SpecificType").toInt();
                    event.sensorOrUnitNumber = number(row, "SensorOrUnitNumber").toLongLong();
                    event.userId = number(row, "UserId").toLongLong();
                    event.misc = number(row, "Misc").toLongLong();
                    event.statusFlags = number(row, "StatusFlags").toInt();
                    return HistoryText::eventText(event);
                })
                .width(220),
        });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void KorvelHistoryBuffer::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_model->setRecordSet(source ? source->HistoryBuffer() : nullptr);
}
