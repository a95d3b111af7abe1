#pragma once

#include <QString>
#include <optional>

class QDialog;
class QLineEdit;
class QPushButton;

// The entry of a bus device id in decimal, as both bus-id dialogs check it:
// decimal digits only (leading zeros allowed; a plain negative number passes
// this test and fails the range), 256 to 16777215.
namespace BusIdEntry
{

// The number in the entry (its leading decimal number, 0 when none),
// rounded to a 32-bit integer.
qint64 number(const QString &entry);
// The refusal message, or no value when the entry is good. charactersMessage
// is the dialog's own text for a wrong character.
std::optional<QString> check(const QString &entry, const QString &charactersMessage);

// Builds the face both dialogs share: the label "Device  ID to Add", a box of
// at most 8 characters, and the buttons "Add" and "Cancel".
struct Face {
    QLineEdit *text = nullptr;
    QPushButton *add = nullptr;
    QPushButton *cancel = nullptr;
};
Face buildFace(QDialog *dialog, const QString &caption);

} // namespace BusIdEntry
