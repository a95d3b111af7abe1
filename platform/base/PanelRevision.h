#pragma once

#include <QString>

// The text a panel's revision code stands for ("Beta", "1.1", "1.3" .. "1.6"),
// as both the office programs and the server name it; empty for a code no
// panel reports.
QString panelRevisionCodeText(int revision);
