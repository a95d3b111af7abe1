/*
 * Shows two grids one above the other, each with its own model and table, and turns stored event
 * codes into text. The constructor builds both column lists; the computed columns hold callbacks
 * that read the codes back from the model of their own grid, so they work for whatever rows are
 * attached at the time. dataSourceChanged() takes both record sets from one source, or clears
 * both, and then sets the frozen columns again.
 */
#include "KorvelEventMask.h"

#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageRowModel.h"
#include "controls/texts/EventTypeTexts.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"

#include <QGroupBox>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelEventMask);

KorvelEventMask::KorvelEventMask(QWidget *parent)
    : ProgrammingPage(parent)
    , m_reporting(new PageRowModel(this))
    , m_priority(new PageRowModel(this))
    , m_reportingGrid(new RecordSetGridView(this))
    , m_priorityGrid(new RecordSetGridView(this))
{
    Validation steps;
    steps.title = QStringLiteral("Event Mask");
    steps.checkFocusedField = false;
    steps.runEvents = false;
    steps.moveFocus = false;
    steps.runEventsAgain = false;
    setValidation(steps);

    QList<GridValueItem> generalTypes;
    // Counting starts at 1, so code 0 is not among the choices here. GeneralTypeCount itself is
    // excluded, which makes GeneralTypeCount - 1 the last choice.
    for (int type = 1; type < EventTypeTexts::GeneralTypeCount; ++type)
        generalTypes << GridValueItem { type, EventTypeTexts::generalTypeName(type) };
    const QString masks = QStringLiteral("tblEventReportingMask");
    const auto flag = [&masks](const char *caption, const char *column) {
        return PageField::grid(masks, QString::fromLatin1(column)).label(QString::fromLatin1(caption));
    };
    // Reads one code of a reporting row; a null or non-numeric value becomes 0 through toInt(). It
    // captures only this, so copies of it stay usable after the constructor has returned.
    const auto reportingValue = [this](int row, const char *field) {
        return m_reporting->rowValue(row, QString::fromLatin1(field)).toInt();
    };
    // The first three columns identify the row and are the ones frozen below, so a column put in
    // front of them changes what setFrozenColumnCount(3) holds in place. The specific type
    // callback captures reportingValue by copy because it can run long after that local is gone.
    const QList<PageField> reporting {
        flag("Part. #", "PartitionNumber").locked(),
        flag("General type", "GeneralType").values(generalTypes).locked(),
        flag("Specific type", "SpecificType").locked().width(170).computed([reportingValue](int row) {
            // Both codes are read from the same row, since the text is looked up by the pair and
            // not by the specific type alone.
            return EventTypeTexts::specificTypeText(
                reportingValue(row, "GeneralType"), reportingValue(row, "SpecificType"));
        }),
        flag("Phone 1", "Report2Phone1"),
        flag("Phone 2", "Report2Phone2"),
        flag("Print", "Print"),
        flag("History buff.", "StoreInHistoryBuffer"),
        flag("Pager", "Report2Pager"),
        flag("Buddy", "Report2Buddy"),
        flag("High priority", "HighPriority"),
        flag("Comment", "Notes").length(100),
    };

    const QString priorities = QStringLiteral("tblEventAlarmPriority");
    const auto column = [&priorities](const char *caption, const char *name) {
        return PageField::grid(priorities, QString::fromLatin1(name)).label(QString::fromLatin1(caption));
    };
    // Here an alarm is named from its specific type alone, so two columns identify the row and two
    // are frozen. The choice lists pair the stored number with its caption: a stored delay of 2,
    // for example, reads "Panic Delay".
    const QList<PageField> priority {
        column("Part. #", "PartitionNumber").locked(),
        column("Specific type", "SpecificType").locked().width(170).computed([this](int row) {
            return EventTypeTexts::alarmTypeText(
                m_priority->rowValue(row, QStringLiteral("SpecificType")).toInt());
        }),
        column("Not abortable", "NotAbortable"),
        column("Reporting delay", "ReportingDelay")
            .values({ { 0, QStringLiteral("Immediate") }, { 1, QStringLiteral("Fire Delay") },
                { 2, QStringLiteral("Panic Delay") }, { 3, QStringLiteral("Standard Delay") } }),
        column("Priority", "Priority")
            .values({ { 0, QStringLiteral("Undefined") }, { 1, QStringLiteral("Fire Alarm") },
                { 2, QStringLiteral("Holdup Alarm") }, { 3, QStringLiteral("Panic Alarm") },
                { 4, QStringLiteral("Burg Alarm") }, { 5, QStringLiteral("Other Alarm") },
                { 6, QStringLiteral("Fire Supervisory") }, { 7, QStringLiteral("Burg Supervisory") },
                { 8, QStringLiteral("Other Supervisory") }, { 9, QStringLiteral("Fire Trouble") },
                { 10, QStringLiteral("Other Trouble") }, { 11, QStringLiteral("Watchman") } }),
        column("Comment", "Notes").length(100),
    };

    m_reporting->setKeyColumn(QStringLiteral("PartitionNumber"));
    m_priority->setKeyColumn(QStringLiteral("PartitionNumber"));
    m_reportingGrid->setObjectName(QStringLiteral("grdReportingMask"));
    m_reportingGrid->setRecordSetModel(m_reporting);
    m_priorityGrid->setObjectName(QStringLiteral("grdAlarmPriority"));
    m_priorityGrid->setRecordSetModel(m_priority);
    // The alarm priorities are committed first.
    addGrid(m_priorityGrid, priority);
    addGrid(m_reportingGrid, reporting);
    m_reportingGrid->setFrozenColumnCount(3);
    m_priorityGrid->setFrozenColumnCount(2);

    auto *upper = new QGroupBox(QStringLiteral("Event reporting mask"), this);
    (new QVBoxLayout(upper))->addWidget(m_reportingGrid);
    auto *lower = new QGroupBox(QStringLiteral("Alarm priority mask"), this);
    (new QVBoxLayout(lower))->addWidget(m_priorityGrid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Spare height is shared 3 to 2: of 500 pixels the upper box gets about 300 and the lower
    // about 200.
    layout->addWidget(upper, 3);
    layout->addWidget(lower, 2);
}

void KorvelEventMask::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_priority->setRecordSet(source ? source->EventAlarmPriorityMask() : nullptr);
    m_reporting->setRecordSet(source ? source->EventReportingMask() : nullptr);
    // Applied again once the record sets have changed, with the same numbers as in the
    // constructor. Change both places together, or the frozen part will differ after the first
    // change of source.
    m_reportingGrid->setFrozenColumnCount(3);
    m_priorityGrid->setFrozenColumnCount(2);
}
