/*
 * Turns the two numbers that name an event into words. findSpecificTypeText adds the specific type
 * to the general type's base and looks the sum up in a table built once, at first use; type 1 with
 * specific type 16 gives 100 + 16 = 116, "Duress". It has three outcomes: a text, an empty text
 * for a general type without a base, and nullopt for a number the table lacks. Both
 * specificTypeText overloads replace only the nullopt. General type names come from a separate
 * array, indexed directly.
 */
#include "EventTypeTexts.h"

#include <QHash>
#include <array>
#include <initializer_list>

namespace
{

// One stretch of the table: the text at index i is filed under first + i, so the order of the
// texts is data. Inserting or removing one in the middle moves every later text of the run to
// another event.
struct TextRun {
    int first; // the number of the run's first text
    std::initializer_list<const char *> texts;
};

// The event text table: runs of consecutive numbers, one run per base (the
// system events leave a gap after their seventh text).
const QHash<int, QString> &textTable()
{
    // The lambda runs on the first call only; C++ initialises a local static once, even when
    // several threads arrive together. Later calls just hand out a reference to the finished
    // table.
    static const QHash<int, QString> table = [] {
        // Runs must not overlap, since a later insert replaces an earlier text of the same number.
        // The run from 200 has 20 texts and ends at 219, so a twenty-first would land on 220 and
        // be overwritten by "Direct". Numbers in a gap, such as 139 to 149, have no entry.
        const std::initializer_list<TextRun> runs = {
            { 100,
                { "Unspecified", "Fire", "Fire Panic", "Police", "Police Panic", "Medical", "Medical Panic",
                    "Auxiliary", "Auxiliary Panic", "Tamper", "No Activity", "Suspicion", "Buddy",
                    "Low Temperature Limit", "High Temperature Limit", "Keystroke Violation", "Duress",
                    "Exit Fault", "Explosive Gas", "Carbon Monoxide", "Environmental", "Latchkey",
                    "Equipment Tamper", "Holdup", "Sprinkler", "Heat", "Siren Tamper", "Smoke", "Repeater",
                    "Fire Pump Activated", "Fire Pump Failure", "Fire Gate Valve", "Low CO2 Pressure",
                    "Low Liquid Pressure", "Low Liquid Level", "Entry Exit Intrusion (police)",
                    "Perimeter Intrusion (police)", "Interior Intrusion (police)", "Fire Supervisory" } },
            { 150,
                { "Unspecified", "Hardwire Trouble", "Ground Fault", "Device Trouble", "RF Supervisory",
                    "RF Low Battery", "Tamper", "Suspected Sensor Failure", "Partial Obscurity", "RF Jam",
                    "Zone AC Failure", "Zone Low Battery", "NAC Trouble", "Analog Zone Trouble",
                    "Fire Supervisory Trouble", "Pump Failure", "Gate Valve Closed", "CO2 Pressure",
                    "Liquid Pressure", "Liquid Level" } },
            { 200,
                { "Unspecified", "Hardwire Trouble", "Ground Fault", "Device Trouble", "RF Supervisory",
                    "RF Low Battery", "Tamper", "Suspected Zone Failure", "Partial Obscurity", "RF Jam",
                    "Zone AC Failure", "Zone Low Battery", "NAC Trouble", "Analog Zone Trouble",
                    "Fire Supervisory Trouble", "Pump Failure", "Gate Valve Closed", "CO2 Pressure",
                    "Liquid Pressure", "Liquid Level" } },
            { 220, { "Direct", "Indirect", "Swinger", "Inhibit" } },
            { 240,
                { "Normal", "Early", "Late", "Fail", "Exception", "Extension", "Key Switch/Keyfob Disarm",
                    "Scheduled Disarm", "Remote" } },
            { 270,
                { "Normal", "Early", "Late", "Fail", "Exception", "Extension", "Key switch/Keyfob Arm",
                    "Scheduled Arm", "Remote" } },
            { 300,
                { "Access Code Added", "Access Code Deleted", "Access Code Changed", "Access Code Expired",
                    "Code Authority Changed", "Authority Level Changed", "Schedule Changed",
                    "Arm/OC Schedule Changed", "Zone Added ", "Zone Deleted" } },
            { 330,
                { "Schedule On", "Schedule Off", "Latchkey On", "Latchkey Off", "Smoke Loop Reset",
                    "Access Code Entered", "Arming Level Change", "Alarm Reported", "Agent Release",
                    "Agent Release Restoral", "Remote Access", "Keystroke Violation", "Manual Force Arm",
                    "Auto Force Arm", "Force Arm Failed", "Protest Start", "Protest End" } },
            { 360,
                { "Manual Phone Test", "Auto Phone Test", "Off Normal Auto Phone Test", "Phone Test Passed",
                    "Phone Test Failed", "User Zone Test Started", "User Zone Test Ended",
                    "User Zone Test Complete", "User Zone Test Incomplete", "User Zone Test Trip",
                    "Installer Zone Test Started", "Installer Zone Test Ended",
                    "Installer Zone Test Complete", "Installer Zone Test Incomplete",
                    "Installer Zone Test Trip", "Fire Drill" } },
            { 400,
                { "Receiver Failure", "Antenna Tamper", "Main Low Battery", "Dockett Low Battery",
                    "Module Low Battery", "Main AC Power Failure", "Dockett AC Power Failure",
                    "Module AC Power Failure", "Auxiliary Power Failure", "Shutdown", "Bus Low Power Mode",
                    "Phone Line #1 Failure", "Phone Line #2 Failure", "Remote Phone Tamper", "Watchdog Reset",
                    "RAM Failure", "Flash Error", "Printer Trouble", "History Buffer Full",
                    "History Buffer Overflow", "Report Buffer Overflow", "Bus Device Failure",
                    "Failure to Communicate", "Long Range Radio Trouble", "Module Tamper",
                    "Unenrolled Module", "Audio Amplifier Trouble", "Analog Module Trouble",
                    "Cell Module Trouble", "Buddy #1 Failure", "Buddy #2 Failure", "Buddy #3 Failure",
                    "Buddy #4 Failure", "Dockett Trouble", "Analog Loop Short", "Analog Loop Break",
                    "Analog Head at Address 0", "Unenrolled Analog Head", "Duplicate Analog Head",
                    "Analog Loop Initializing", "Microphone Switch Trouble", "Microphone Trouble",
                    "Microphone Audio Trouble", "JTech Module Trouble", "Voice Siren Tamper",
                    "MicroBurst Transmit Failure", "MicroBurst Transmit Disabled",
                    "MicroBurst Module Failure", "MicroBurst Not In Service",
                    "Automation Supervisory Trouble" } },
            { 460,
                { "Program Mode Entry", "Program Mode Exit No Change", "Program Mode Exit With Change",
                    "Download Started", "Download Ended No Change", "Download Ended With Change",
                    "Download Error", "Download Denied", "Date/Time Changed", "Expansion Module Added",
                    "Expansion Module Deleted", "Speech Tokens Changed", "Program Code Changed",
                    "First Service - Cold Reset", "Back in Service - Warm Reset",
                    "Installer Code Changed" } },
            { 500,
                { "Callback Requested", "Output Activity", "Buddy Reception", "Buddy Transmit Request",
                    "History Buffer Cleared", "Output On", "Output Off" } },
            { 519, { "Liquid Level" } },
            { 530,
                { "Manual Phone Test", "Auto Phone Test", "Off Normal Auto Phone Test", "Phone Test Passed",
                    "Phone Test Failed" } },
        };
        QHash<int, QString> texts;
        for (const TextRun &run : runs) {
            int number = run.first;
            // Numbers the texts onward from first: in the run from 220, "Direct" gets 220 and
            // "Inhibit" 223. fromLatin1 makes one character of each byte, so a text with
            // characters outside Latin-1 would come out garbled.
            for (const char *text : run.texts)
                texts.insert(number++, QString::fromLatin1(text));
        }
        return texts;
    }();
    return table;
}

// Indexed by the general type itself. GeneralTypeCount fixes the size: one name too many does not
// compile, but one too few leaves a null pointer at the end, so the count and the list must change
// together.
constexpr std::array<const char *, EventTypeTexts::GeneralTypeCount> generalTypeNames = {
    "Illegal",
    "Alarm",
    "Alarm Cancel",
    "Alarm Restoral",
    "Zone Trouble - Fire",
    "Zone Trouble Restoral - Fire",
    "Zone Trouble - Non Fire",
    "Zone Trouble Restoral - Non Fire",
    "Bypass",
    "Unbypass",
    "Opening",
    "Closing",
    "Partition Configuration Change",
    "Partition Event",
    "Partition Test",
    "System Trouble",
    "System Trouble Restoral",
    "System Configuration Change",
    "System Event",
    "System Test",
};

// The base of general types 1 to 19, in that order; types that share a
// range (an event and its restoral, for instance) share a base.
constexpr std::array<int, EventTypeTexts::GeneralTypeCount - 1> bases = {
    100,
    100,
    100,
    150,
    150,
    200,
    200,
    220,
    220,
    240,
    270,
    300,
    330,
    360,
    400,
    400,
    460,
    500,
    530,
};

} // namespace

QString EventTypeTexts::generalTypeName(int generalType)
{
    // Must come before the cast below, which would turn a negative number into a huge index.
    if (generalType < 0 || generalType >= GeneralTypeCount)
        return {};
    return QString::fromLatin1(generalTypeNames[std::size_t(generalType)]);
}

std::optional<int> EventTypeTexts::base(int generalType)
{
    // Type 0 has a name but no base, so it is refused here although generalTypeName accepts it.
    if (generalType < 1 || generalType >= GeneralTypeCount)
        return std::nullopt;
    // The list starts at type 1, hence the shift by one: type 13 reads index 12, which holds 330.
    return bases[std::size_t(generalType - 1)];
}

std::optional<QString> EventTypeTexts::tableText(int number)
{
    const auto &table = textTable();
    const auto it = table.constFind(number);
    if (it == table.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> EventTypeTexts::findSpecificTypeText(int generalType, int specificType)
{
    const std::optional<int> first = base(generalType);
    // An empty text rather than nullopt: the callers take nullopt for a missing table entry and
    // would show their error wording instead of a blank.
    if (!first)
        return QString();
    // Summed wide, so that no specific type wraps around into a text.
    const qint64 number = qint64(*first) + specificType;
    // Bounds the wide sum so that the cast to int below loses nothing. For general type 1,
    // specific type 2147483647 sums to 2147483747 and stops here, as does -101, which gives -1.
    if (number < 0 || number > 65535)
        return std::nullopt;
    return tableText(int(number));
}

QString EventTypeTexts::notRecognizedText()
{
    return QStringLiteral("Error - general/specific type not recognized by downloader.");
}

QString EventTypeTexts::specificTypeText(int generalType, int specificType)
{
    // value_or replaces nullopt alone, so general type 0 still yields an empty string, while type
    // 8 with specific type 4 asks for 224, finds no entry and gives the error sentence.
    return findSpecificTypeText(generalType, specificType).value_or(notRecognizedText());
}

QString EventTypeTexts::specificTypeText(int generalType, int specificType, const MissingText &missing)
{
    // An optional holding an empty text also tests true, so for a general type without a base the
    // blank is returned here and the callback is not asked.
    if (std::optional<QString> text = findSpecificTypeText(generalType, specificType))
        return *text;
    // An empty std::function tests false, and calling one would throw std::bad_function_call, so
    // the standard sentence stands in for it.
    return missing ? missing(generalType, specificType) : notRecognizedText();
}
