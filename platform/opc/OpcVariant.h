#pragma once

#include "OpcTypes.h"

// VARIANT rules on QVariants: the VARTYPE of a value, conversion between
// the canonical types, the empty value of a type and comparison of values
// by type and content.
namespace OpcVariant
{

// VT_EMPTY for an invalid QVariant; VT_BSTR, VT_I2, VT_I4, VT_R4, VT_R8,
// VT_BOOL, VT_UI2 or VT_DATE by the value's type; VT_EMPTY for anything else.
quint16 varType(const QVariant &value);

// The value converted to the type; ok tells whether it could be (a text that
// is no number, or a number out of range, cannot). VT_EMPTY gives an invalid
// QVariant. Booleans convert to numbers as -1 and 0, numbers to Booleans as
// nonzero, Booleans to text as "True" and "False".
QVariant changeType(const QVariant &value, quint16 type, bool *ok = nullptr);

// The empty value of a type: "" for VT_BSTR, 0 for the numbers, false.
QVariant emptyValue(quint16 type);

// True when both values have the same VARTYPE and the same content.
bool sameValue(const QVariant &a, const QVariant &b);

QString typeName(quint16 type);

} // namespace OpcVariant
