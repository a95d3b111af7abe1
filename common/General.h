#pragma once

#include "KorvelError.h"

#include <QList>
#include <QString>
#include <Qt>

class DbError;
class QWidget;
class RecordSet;

// The free routines every desktop program links: the error box, and small
// helpers for record sets, forms, database errors, the computer's name, panel
// names and text.
namespace General
{

// Buttons and icon styles the programs pass to the error box (message-box
// style numbers): OK; OK with stop icon; OK with exclamation; OK and Cancel
// with exclamation; OK with information; Yes and No with information.
enum ErrorBoxStyle {
    OkOnly = 0,
    OkCritical = 16,
    OkExclamation = 48,
    OkCancelExclamation = 49,
    OkInformation = 64,
    YesNoInformation = 68,
};

// Message-box answers (the button pressed).
enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Classes of a database failure, as callers act on them.
enum JetErrorClass {
    OtherFailure = 1,
    AlreadyExists = 2, // a unique key refused the row
    Locked = 3, // the record or table is locked by another user or process
};

// The error box: "Error # " n ":  " text, where n = code - 0x80040200 as a
// signed number. An empty title means the program's title. Returns the
// button pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
int showErrorCode(qint32 code, const QString &text, int buttons = OkOnly, const QString &title = {},
    const QString &helpFile = {}, int context = 0);
// Application error n: the same as showErrorCode(KorvelError::codeOf(n), ...).
int showError(int number, const QString &text, int buttons = OkOnly, const QString &title = {},
    const QString &helpFile = {}, int context = 0);
// A named error with its fixed text, or with a text the caller built.
int showError(ErrorName name, int buttons = OkOnly, const QString &title = {}, const QString &helpFile = {},
    int context = 0);
int showError(ErrorName name, const QString &text, int buttons = OkOnly, const QString &title = {},
    const QString &helpFile = {}, int context = 0);
int showError(const KorvelError &error, int buttons = OkOnly, const QString &title = {},
    const QString &helpFile = {}, int context = 0);
// Any caught failure with its own code and text (see KorvelError::from).
int showError(const std::exception &error, int buttons = OkOnly, const QString &title = {},
    const QString &helpFile = {}, int context = 0);
// The text of the error box, without showing it.
QString errorBoxText(qint32 code, const QString &text);

// Copies the updatable fields of the source's current row into the
// destination's current row by name; automatic numbers and read-only fields
// are skipped. Throws KorvelError 165 when the field counts or a field's type
// differ (fields copied before stay set), DbError when the destination lacks
// a field. Neither row is saved.
void copyRecordFields(const RecordSet &source, RecordSet &destination);

// Enabled off / on for every control of the form. Inner parts of composite
// widgets (a spin box's editor, a scroll area's bars) are left to their owner.
void disableControls(QWidget *form);
void enableControls(QWidget *form);
// Sets the form's mouse pointer to the hourglass and returns the previous
// one; setMousePointer(form, previous) restores it.
Qt::CursorShape setHourglass(QWidget *form);
void setMousePointer(QWidget *form, Qt::CursorShape shape);

// Locked (3), already exists (2) or other (1): the class of the first error
// that is locked or duplicate, in order; 1 for an empty list.
int classifyJetError(const QList<DbError> &errors);
int classifyJetError(const DbError &error);

// This computer's name, at most 15 characters, or "" when it cannot be read.
// A longer host name is shortened by shortenComputerName.
QString localComputerName();
// Names of up to 15 characters are kept; a longer one becomes its first 8
// characters, "~" and 6 hexadecimal digits of a hash of the whole name, so
// that two computers whose names share a long prefix stay apart.
QString shortenComputerName(const QString &name);
inline constexpr int MaxComputerNameLength = 15;

// The supported panel types 13, 15, 16, 17, 21 to 25.
bool isSupportedPanelType(int panelType);
// The model name, or a null QString (no value) for an unsupported type.
QString panelTypeName(int panelType);
// "Unknown" for an unsupported type; else "Beta", "1.1", "1.3" ... "1.6" for
// revisions 1 to 6, or a null QString (no value) for another revision.
QString panelRevisionText(int panelType, int panelRevision);

// Replaces every test character in text (in place) and returns the result.
// Throws KorvelError 167 unless test and replacement are one character each.
QString replaceChar(QString &text, const QString &test, const QString &replacement);

// Reads 1 to 8 hexadecimal digits (either case, no prefix) as a 32-bit value
// ("FFFFFFFF" is -1). Throws KorvelError (type mismatch) for anything else,
// the empty text included.
qint32 hexToLong(const QString &text);

// Waits the given number of seconds while window events keep running
// (they run at least once).
void waitSeconds(int seconds);

} // namespace General
