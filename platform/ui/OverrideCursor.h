#pragma once

#include <Qt>

// The hourglass for the life of a scope: the application's override cursor
// is set on construction and restored on destruction, also when the scope
// is left by an exception.
class OverrideCursor
{
public:
    explicit OverrideCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~OverrideCursor();
    // Restores the cursor before the scope ends (once).
    void restore();

    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;

private:
    bool m_active = true;
};
