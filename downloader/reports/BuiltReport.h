#pragma once

#include "platform/ui/ReportLayout.h"
#include "platform/ui/ReportTable.h"

// One account report ready for the engine: its rows and its design, the
// design's caption already made the report window's caption.
struct BuiltReport {
    ReportLayout layout;
    ReportTable table;
};
