#pragma once

#include <QString>
#include <functional>
#include <optional>

// The words under which a panel event's type is shown. An event is named by
// a general type (0 to 19) and a specific type; the specific type's text is
// looked up in one numbered table at the general type's base plus the
// specific type. The history and event-mask pages and the account reports
// all read this one table; they differ only in what they show for a pair the
// table lacks.
class EventTypeTexts
{
public:
    static constexpr int GeneralTypeCount = 20;

    // The general type's name, 0 "Illegal" to 19 "System Test"; empty for
    // any other number.
    static QString generalTypeName(int generalType);

    // The table's base of a general type's texts; none outside 1 to 19.
    static std::optional<int> base(int generalType);
    // The table's text with that number; none when the table lacks it.
    static std::optional<QString> tableText(int number);

    // The specific type's text: empty for a general type outside 1 to 19,
    // none when the table lacks base + specific type. The specific type is
    // not checked against its own range, so a number past the end of one
    // range reads the next range's text.
    static std::optional<QString> findSpecificTypeText(int generalType, int specificType);

    // What the programming pages show for a pair the table lacks.
    static QString notRecognizedText();

    // The pages' text: findSpecificTypeText, or notRecognizedText.
    static QString specificTypeText(int generalType, int specificType);
    // The same with the caller's own wording for a pair the table lacks.
    using MissingText = std::function<QString(int generalType, int specificType)>;
    static QString specificTypeText(int generalType, int specificType, const MissingText &missing);

    // Alarm-priority rows name an alarm kind: the alarm texts of general type 1.
    static QString alarmTypeText(int specificType) { return specificTypeText(1, specificType); }
};
