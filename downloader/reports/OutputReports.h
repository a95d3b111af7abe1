#pragma once

#include "BuiltReport.h"

class ReportContext;

// The output side of the account: fixed outputs with their physical
// outputs, LEDs, schedules, actions bound to schedules and holiday lists.
namespace OutputReports
{

BuiltReport fixedOutputs(ReportContext &context);
BuiltReport leds(ReportContext &context);
BuiltReport schedules(ReportContext &context);
BuiltReport actions(ReportContext &context);
BuiltReport holidays(ReportContext &context);

// The one-line wording of the five output mapping bytes (B1 first).
QString outputLocationText(ReportContext &context, const int (&bytes)[5]);

} // namespace OutputReports
