#pragma once

#include "BuiltReport.h"

#include <QDate>

class ReportContext;

// The panel's events: the event reporting mask, the alarm priorities and the
// history buffer (the only report with a filter).
namespace EventReports
{

BuiltReport reportingMask(ReportContext &context);
BuiltReport alarmPriority(ReportContext &context);

// Events dated strictly between start and end; partition 254 is all and 255
// the system's events; general type 100 is all.
struct HistoryFilter {
    QDate start;
    QDate end;
    int partition = 254;
    int generalType = 100;

    bool accepts(const QVariant &date, int partitionNumber, int generalTypeNumber) const;
};
BuiltReport history(ReportContext &context, const HistoryFilter &filter);

} // namespace EventReports
