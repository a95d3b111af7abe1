#pragma once

#include <QIcon>
#include <QStyle>

// The style's standard pictures, each made once per program. A window opened
// and closed many times (the account editor with its pages) shares them, so
// their pixmaps are drawn and cached once, not once per window.
namespace StandardIcons
{
QIcon icon(QStyle::StandardPixmap picture);
} // namespace StandardIcons
