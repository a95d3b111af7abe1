#pragma once

#include "BuiltReport.h"
#include "EventReports.h"

class ReportContext;

// What the printing form sets for the reports it runs: the history filter.
struct ReportOptions {
    EventReports::HistoryFilter history;
};

// The account reports by the printing form's box: each report's name and
// its builder. The programmable outputs are a text file, not a report of
// this table.
namespace ReportCatalog
{

using Builder = BuiltReport (*)(ReportContext &context, const ReportOptions &options);
struct Entry {
    int box;
    const char *name;
    Builder build;
};

const QList<Entry> &entries();
// The entry of a box, or null for a box without a designed report.
const Entry *find(int box);
// The report of a box. Throws std::invalid_argument for a box without one.
BuiltReport build(int box, ReportContext &context, const ReportOptions &options = {});

} // namespace ReportCatalog
