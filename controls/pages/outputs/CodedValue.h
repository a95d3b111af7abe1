#pragma once

#include <QList>
#include <QString>

// An entry of a drop-down list of coded values: the code it stands for and
// its text.
struct CodedValue {
    int value = 0;
    QString text;
    bool operator==(const CodedValue &) const = default;

    // A stored code that a list lacks is kept: the list gains an entry
    // "Unknown" carrying it, so that it is shown and written back unchanged.
    static QList<CodedValue> withValue(QList<CodedValue> list, int value);
};
using CodedValueList = QList<CodedValue>;
