/*
 * Declares the page as a chain of fields, each tying a property to a column of the system row,
 * with caption, tip and limits. The constructor declares the fields first, because the zero fill
 * for the pager ids and the binding order refer to them by property name. Later edits arrive in
 * onEdited, which picks out the UL 864 box and shows the text that ul864Warning assembles from
 * ul864Caption and ul864Options.
 */
#include "KorvelSystemSettings.h"

#include "EmptyEntryFill.h"
#include "controls/inputs/CheckedTextBox.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"

#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelSystemSettings);

namespace
{
// Reads one character per byte as Latin-1, so a literal with characters beyond ASCII in a UTF-8
// source would come out garbled.
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Battery voltages are stored in steps of 0.059 V.
PageField voltage(
    const char *property, const char *column, const char *label, int min, int max, const char *tip)
{
    // The limits are raw steps, not volts. With 172 to 188 the box covers 172 x 0.059 = 10.1 V up
    // to 188 x 0.059 = 11.1 V. A step is finer than the single decimal shown, so 174 and 175 both
    // read 10.3.
    return PageField::system(property, column, label, tip).range(min, max).scale(0.059f, s("##.0"));
}

// Premises pager ids: 7 decimal digits.
PageField premisesPager(const char *property, const char *label, const char *tip)
{
    // One name serves as property and as column, so renaming the property also changes the column
    // it is bound to. Length and padding are both 7, so a shorter entry is filled up to the full
    // width.
    return PageField::system(property, property, label, tip)
        .chars(s("0-9"), PageField::LetterCase::UpperCase)
        .length(7)
        .pad(7)
        .rule(PageRule::shownIn(6));
}

const QChar CR(13);
} // namespace

KorvelSystemSettings::KorvelSystemSettings(QWidget *parent)
    : ProgrammingPage(parent)
{
    setValidation({ s("System") });

    // Two rows of three columns, so that the page fits the editor.
    auto *rows = new QVBoxLayout(this);
    // Fields up to the next column() stack in one column, and section() starts a titled group
    // inside it. The first string of a field is the key by which fieldControl, fieldValue and
    // setBindingOrder know it, the second is the database column; they can differ, as with
    // SReportTime and STime.
    declare(rows)
        .section(s("Reporting"))
        .field(PageField::system("HistoryBufferPercent", "HistoryBufferFullThreshold",
            "Percent full &history buffer reports:", "17043")
                   .range(10, 100))
        .field(PageField::system("ReportBufferPercent", "ReportBufferFullThreshold",
            "Percent full &report buffer reports:", "17044")
                   .range(10, 100))
        .field(PageField::system("SReportTime", "STime", "System report t&ime:", "17004"))
        .field(PageField::system(
            "ReportSystemEvent", "ReportSystemEventsEnabled", "Report system e&vents", "17096"))
        .field(PageField::system(
            "ReceiverFailureDetect", "DetectReceiverFailure", "D&etect receiver failure", "17078"))
        .field(PageField::system("Callback", "PanelRetDLJobCall", "Panel &calls back downloader", "17122"))
        .field(PageField::system(
            "OffHookIsActivity", "PhoneOffHookIsActivity", "Phone o&ff hook is activity", "17092"))
        .field(PageField::system("PartitionTextSpeak", "PartitionTextDisplayedSpoken",
            "Partition te&xt displayed on touchpads and spoken over speakers", "17125"))
        .column()
        .section(s("RF Supervisory Times"))
        .field(PageField::system("SupervisoryTime1", "SupervisoryTime1", "Time &A:", "17049").range(2, 24))
        .field(PageField::system("SupervisoryTime2", "SupervisoryTime2", "Time &B:", "17050").range(2, 24))
        .field(PageField::system("RFJamDetect", "RfJamDetectEnabled", "Enable RF &jam detect", "17072"))
        .field(
            PageField::system("LongRangeRadio", "LongRangeRadioEnabled", "Enable &long range radio", "17075"))
        .section(s("Voice"))
        .field(PageField::system("StatusVolume", "StatusVoiceVolume", "&Status voice volume:").range(0, 8))
        .field(PageField::system("PhoneVolume", "PhoneVoiceVolume", "&Phone voice volume:").range(1, 8))
        .field(PageField::system("MicrophoneVolume", "MicVolume", "&Microphone volume:", "17059").range(0, 3))
        .column()
        .section(s("Clock"))
        .field(PageField::system(
            "TimeOffset", "TimeOffset", " Panel time &offset", "Time offset between downloader and panel.")
                   .range(-12, 12))
        .field(PageField::system(
            "DayLightsSavings", "DayLightSavingsEnabled", "Enable &day light savings", "17070"))
        .field(PageField::system("Display24HourTime", "24HourTime", "Display time as 2&4 Hr.", "17100")
                   .rule(PageRule::shownIn(6)))
        .field(PageField::system("PanelLatitude", "Latitude", "Panel Latitiude", "17110")
                   .range(0, 65)
                   .rule(PageRule::shownIn(6)))
        .section(s("Printer"))
        .field(
            PageField::system("PrintSystemEvents", "SystemPrintingEnables", "Pri&nt system events", "17099"))
        .field(PageField::system(
            "PrintLineFeed", "LineFeedCarriageReturn", "Print line feed after carria&ge return", "17097"))
        .field(PageField::system(
            "EpsonProtocol", "PrinterEpsonEscP", "Printer supports Epson ESC/P pro&tocol", "17124"));
    // A second declaration into the same layout puts this row under the first. The voltage ranges
    // keep paired thresholds in order: the low trip ends at 188, where the restore level begins,
    // and shutdown ends at 167, one step under the lowest cancel value, 168. Changing one range
    // means checking its partner.
    declare(rows)
        .section(s("Installation"))
        .field(PageField::system("NonUL864", "NonUL864System", "Non UL864 system", "17129"))
        .field(PageField::system("Installiation", "ResidentialOption", "Installation Type", "17076")
                   .options({ { 0, s("Residential") }, { 1, s("Commercial") } })
                   .ul864Forbidden())
        .field(PageField::system("HighRise", "AllowSensorFloorAttributes", "High rise installation", "17074"))
        .field(premisesPager("JTechPID1", "Premisies Pager ID 1", "17060"))
        .field(premisesPager("JTechPID2", "Premisies Pager ID 2", "17061"))
        .column()
        .section(s("Power"))
        .field(PageField::system(
            "ACFailDelay", "AcReportDelay", "Hours to delay before reporting AC failure", "17041")
                   .range(0, 36))
        .field(PageField::system("ACLostTime", "AcLostTime", "AC stable time:", "17036").range(1, 200))
        .field(voltage(
            "BatteryLowVoltage", "BatteryThresholdLow", "Low battery trip voltage:", 172, 188, "17037"))
        .field(
            voltage("BatteryOKVoltage", "BatteryThresholdOk", "Battery restored voltage:", 188, 204, "17038"))
        .field(voltage("BatteryShutdownVoltage", "BatteryThresholdShutDown",
            "Battery voltage shutdown is started:", 151, 167, "17039"))
        .field(voltage("BatteryShutdownCancleVoltage", "BatteryThresholdShutDownCancel",
            "Battery voltage shutdown is canceled:", 168, 184, "17040"))
        .column()
        .field(PageField::system("ACFrequency", "ACFreq", "AC frequency", "17123")
                   .options({ { 0, s("60 Hz") }, { 1, s("50 Hz") } }))
        .field(PageField::system(
            "BatteryTestInterval", "BatteryTestInterval4Hour", "Battery test interval", "17073")
                   .options({ { 0, s("24 Hrs.") }, { 1, s("4 Hrs.") } })
                   .ul864Forbidden());
    rows->addStretch();

    // Leaving a pager id empty stores the zero id.
    for (const char *pager : { "JTechPID1", "JTechPID2" })
        EmptyEntryFill::install(qobject_cast<CheckedTextBox *>(fieldControl(s(pager))), s("0000000"));

    // The signal carries the name of the edited field, so the handler has to filter for the one it
    // explains.
    connect(this, &ProgrammingPage::fieldEdited, this, &KorvelSystemSettings::onEdited);

    // Binding follows this list, not the order on screen. Each declared field stands here once,
    // under exactly the property name of its declaration, so a new field needs an entry too.
    // NonUL864 comes before Installiation and BatteryTestInterval, the two fields marked
    // ul864Forbidden.
    setBindingOrder({ s("HistoryBufferPercent"), s("ReportBufferPercent"), s("ReportSystemEvent"),
        s("RFJamDetect"), s("LongRangeRadio"), s("OffHookIsActivity"), s("DayLightsSavings"), s("TimeOffset"),
        s("SReportTime"), s("NonUL864"), s("SupervisoryTime1"), s("SupervisoryTime2"), s("StatusVolume"),
        s("PhoneVolume"), s("MicrophoneVolume"), s("PrintSystemEvents"), s("PrintLineFeed"),
        s("ReceiverFailureDetect"), s("Callback"), s("HighRise"), s("Installiation"), s("EpsonProtocol"),
        s("PartitionTextSpeak"), s("ACFailDelay"), s("BatteryLowVoltage"), s("BatteryOKVoltage"),
        s("BatteryShutdownVoltage"), s("BatteryShutdownCancleVoltage"), s("ACLostTime"),
        s("BatteryTestInterval"), s("ACFrequency"), s("Display24HourTime"), s("JTechPID1"), s("JTechPID2"),
        s("PanelLatitude") });
}

// The box's own caption is a separate literal in the constructor; change both together, or the
// warning quotes a caption that is not on the page.
QString KorvelSystemSettings::ul864Caption()
{
    return s("Non UL864 system");
}

// The leading blanks indent each entry under the sentence that introduces it. The numbers 17073
// and 17076 repeat the tips of two fields declared on this page, so they have to change along with
// those.
QStringList KorvelSystemSettings::ul864Options()
{
    return { s("  Disable siren time out for Fire alarms (xx081)"),
        s("  Enable daily reporting of partition trouble (xx108)"),
        s("  Announce RF low battery instantly (xx114)"), s("  Agent release zone #1 (xx122)"),
        s("  Agent release zone #2 (xx123)"), s("  Automatic agent release delay (xx124)"),
        s("  Manual agent release delay (xx125)"), s("  Phone test interval (17034)"),
        s("  Battery test interval (17073)"), s("  Installation type (17076)"),
        s("  Fire alarm in one partition sounds in all partitions (17077)"),
        s("  Annunciate earliest fire alarm not the most recent (17128)") };
}

QString KorvelSystemSettings::ul864Warning(bool ticked)
{
    const QString caption = ul864Caption();
    // The join puts a break between entries but none before the first or after the last, so the
    // texts below add those two themselves.
    const QString list = ul864Options().join(CR);
    if (ticked)
        return s("Enabling '") + caption + s("' allows access to:") + CR + list + CR + s("Simply disabling '")
            + caption + s("' will not return the panel to a UL864 compliant state.") + CR
            + s("The listed options must also be reset to factory default values.");
    return s("Disabling '") + caption + s("' does not make the panel UL864 compliant.")
        + s("  The following options:") + CR + list + CR
        + s(" must also be reset to factory default values.");
}

void KorvelSystemSettings::onEdited(const QString &property)
{
    // The host's value sets the box without a word; the operator's click
    // has been written (and reached the other pages) and is now explained.
    if (property.compare(s("NonUL864"), Qt::CaseInsensitive) != 0)
        return;
    // The field already holds the new state here, so a fresh tick yields true and the "Enabling"
    // text. With an OK button alone there is no answer to evaluate, and the edit stands.
    MessageBoxService::instance()->messageBox(ul864Warning(fieldValue(property).toBool()),
        int(MessageBoxService::OkOnly) | int(MessageBoxService::Information), s("Warning"));
}
