#pragma once

#include "common/KorvelError.h"

#include <QString>
#include <functional>

// The KorvelError an action throws: its code (0 when it throws none), its
// number (-1 when it throws none) and its text. Any other exception is a test
// failure of its own.
struct ThrownError {
    qint32 code = 0;
    int number = -1;
    QString text;
};

inline ThrownError errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KorvelError &error) {
        return { error.code(), error.number(), error.text() };
    }
    return {};
}
