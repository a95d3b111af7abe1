#pragma once

#include "BuiltReport.h"

class ReportContext;

// The account's single-record programming: the customer record, the panel's
// system options and the options of each partition.
namespace CustomerSystemReports
{

BuiltReport customer(ReportContext &context);
// Every column of the system row as text; the dealer and downloader codes
// only for an operator with the authority to see them.
BuiltReport system(ReportContext &context);
BuiltReport partitions(ReportContext &context);

// The text of one system column's stored value, by the column's name.
QString systemValueText(const QString &column, const QVariant &stored, bool isText);

} // namespace CustomerSystemReports
