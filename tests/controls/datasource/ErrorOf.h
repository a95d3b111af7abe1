#pragma once

#include "common/KorvelError.h"

#include <QString>
#include <functional>

// The code and text of the KorvelError that an action throws; code 0 when it
// throws none. Any other exception is a test failure of its own.
struct ThrownError {
    qint32 code = 0;
    QString text;
    int number() const { return KorvelError::numberOf(quint32(code)); }
};

inline ThrownError errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KorvelError &error) {
        return { error.code(), error.text() };
    }
    return {};
}
