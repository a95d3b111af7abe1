#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

// One entry of a grid column's value list: the stored code and its text.
struct GridValueItem {
    QVariant value;
    QString text;
};

// One column of a record-set grid: what it shows, from which field, and how
// an edit is taken back. The kinds cover every grid of the programming pages.
struct GridColumn {
    enum class Kind {
        Text, // the field as text
        Number, // an integer field
        CheckBox, // a Yes/No field shown as a tick (-1 true, 0 false)
        ValueList, // a code shown as the text of its value-list entry
        PopupList, // the value itself, chosen from a drop-down of allowed values
        DescriptorText, // a stored form converted for display and back by the two hooks
        HexDeviceId, // a bus device id stored as 6 hex digits, shown as 8 decimal digits
        Date, // a date (the day of a date-time field)
        Time, // a time of day, shown "h:mm AP"; Null when the field allows it
        Options, // a code chosen among option buttons (forms), shown as its entry's text
    };

    // What a list shows for a stored code that none of its entries carries.
    // Whatever is shown, the stored value is kept until the operator chooses.
    enum class Unoffered {
        KeepShown, // the control keeps what it showed; a grid cell shows the code
        ShowNone, // no selection; a grid cell shows nothing
        ShowUnknown, // an added entry "Unknown" that carries the code
    };

    // Corrects or refuses a typed text before it is converted (character set,
    // upper-casing, padding); no value refuses it, with the text the operator
    // is shown in *error.
    using TypedTextFunction = std::function<std::optional<QString>(const QString &typed, QString *error)>;
    // Edits a cell in a dialog of its own (the hardware id dialog): the new
    // stored value, or nothing when the operator cancelled.
    using DialogFunction = std::function<std::optional<QVariant>(QWidget *parent, const QVariant &stored)>;

    // Converts a stored value into the shown text.
    using DisplayFunction = std::function<QString(const QVariant &stored)>;
    // Converts a typed text into the stored value; no value refuses the edit
    // (the function has already told the operator why, or fills *error).
    using ParseFunction = std::function<std::optional<QVariant>(const QString &typed, QString *error)>;

    QString caption;
    QString field; // empty: a column without a data field
    Kind kind = Kind::Text;
    bool locked = false;
    int maxLength = 0; // 0: no limit
    bool secret = false; // a password: typed text is not echoed
    QList<GridValueItem> items;
    DisplayFunction display;
    ParseFunction parse;
    TypedTextFunction typedText;
    DialogFunction dialog;
    Unoffered unoffered = Unoffered::KeepShown;
    bool nullable = true;
    int width = 0; // pixels; 0: the grid's choice
    // A refused entry keeps its cell open with the text (and the page from
    // being left); false: the refusal only takes the entry back.
    bool refusalKeepsCell = true;
    // A list that also takes a typed number: the number reaches the model as
    // typed, and the model applies its rule (a subject list's last number).
    bool typedNumbers = false;
    // A header click sorts by the model's key column, not by the field (a
    // column whose stored form does not sort as it reads).
    bool sortsByKey = false;
    // The title of the box that tells a refused entry (empty: the program's).
    QString refusalTitle;

    static GridColumn text(const QString &caption, const QString &field, int maxLength = 0);
    static GridColumn number(const QString &caption, const QString &field);
    static GridColumn checkBox(const QString &caption, const QString &field);
    static GridColumn valueList(
        const QString &caption, const QString &field, const QList<GridValueItem> &items);
    static GridColumn popupList(
        const QString &caption, const QString &field, const QList<GridValueItem> &items);
    static GridColumn descriptorText(
        const QString &caption, const QString &field, DisplayFunction display, ParseFunction parse);
    static GridColumn hexDeviceId(const QString &caption, const QString &field);
    static GridColumn date(const QString &caption, const QString &field);
    static GridColumn time(const QString &caption, const QString &field);

    // The entry of a list column that carries the code, or nullptr.
    const GridValueItem *itemFor(const QVariant &stored) const;
    // "h:mm AP" of a stored time; empty for Null.
    static QString timeText(const QVariant &stored);
    static QString unknownText() { return QStringLiteral("Unknown"); }

    GridColumn &setLocked(bool on = true)
    {
        locked = on;
        return *this;
    }

    // The text shown for a stored value.
    QString displayText(const QVariant &stored) const;
    // The stored value for an edit (text typed, code chosen, tick set);
    // no value refuses it, with the reason in *error when there is one.
    std::optional<QVariant> storedValue(const QVariant &edited, QString *error = nullptr) const;

private:
    std::optional<QVariant> convertedValue(const QVariant &edited, QString *error) const;
};

// Bus device ids: 24-bit numbers that the operator types in decimal
// (256 to 16777215) and the tables keep as 6 upper-case hex digits.
namespace DeviceId
{
inline constexpr qint64 Minimum = 256;
inline constexpr qint64 Maximum = 16777215;
// "00012C" -> "00000300"; an empty or malformed stored id is shown as stored.
QString displayFromHex(const QString &hex);
// "300" -> "00012C"; no value for text that is not decimal digits or out of range.
std::optional<QString> hexFromDecimal(const QString &decimal);
QString rangeMessage();
} // namespace DeviceId
