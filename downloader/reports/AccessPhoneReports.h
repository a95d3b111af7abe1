#pragma once

#include "BuiltReport.h"

class ReportContext;

// Who may operate the panel and whom it calls: access codes, programmable
// authority levels, phone numbers and pagers, and menu outputs.
namespace AccessPhoneReports
{

BuiltReport accessCodes(ReportContext &context);
BuiltReport authorityLevels(ReportContext &context);
BuiltReport phones(ReportContext &context);
BuiltReport menuOutputs(ReportContext &context);

} // namespace AccessPhoneReports
