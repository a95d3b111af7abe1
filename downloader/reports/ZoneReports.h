#pragma once

#include "BuiltReport.h"

class ReportContext;

// The account's detection hardware: zones, bus modules and plug-in cards,
// and the buddy transmitters.
namespace ZoneReports
{

// Landscape: the only report wider than a portrait page.
BuiltReport zones(ReportContext &context);
BuiltReport accessories(ReportContext &context);
BuiltReport buddy(ReportContext &context);

} // namespace ZoneReports
