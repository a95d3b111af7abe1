/*
 * Maps a box of the printing form to the function that builds its report. build() looks the box up
 * with find(), which scans the table held by entries(), and calls the builder stored there.
 * Builders share one signature, so reports that need only the context are wrapped to ignore the
 * options, while the history report passes its filter on.
 */
#include "ReportCatalog.h"

#include "AccessPhoneReports.h"
#include "CustomerSystemReports.h"
#include "OutputReports.h"
#include "PrintForm.h"
#include "ZoneReports.h"

#include <stdexcept>

namespace ReportCatalog
{

namespace
{

// A report that needs nothing but the account.
template<BuiltReport (*report)(ReportContext &)>
BuiltReport plain(ReportContext &context, const ReportOptions &)
{
    // The report is a template argument, so each instantiation is an ordinary function whose
    // address fits the Builder pointer in the table.
    return report(context);
}

BuiltReport history(ReportContext &context, const ReportOptions &options)
{
    return EventReports::history(context, options.history);
}

} // namespace

const QList<Entry> &entries()
{
    // Filled on the first call and then kept unchanged, so the pointers find() hands out stay
    // valid from call to call.
    static const QList<Entry> table {
        { PrintForm::CustomerData, "customer", plain<CustomerSystemReports::customer> },
        { PrintForm::System, "system", plain<CustomerSystemReports::system> },
        { PrintForm::Partition, "partitions", plain<CustomerSystemReports::partitions> },
        { PrintForm::EventMask, "reporting mask", plain<EventReports::reportingMask> },
        { PrintForm::AlarmPriority, "alarm priority", plain<EventReports::alarmPriority> },
        { PrintForm::Zones, "zones", plain<ZoneReports::zones> },
        { PrintForm::AccessCodes, "access codes", plain<AccessPhoneReports::accessCodes> },
        { PrintForm::Phones, "phones", plain<AccessPhoneReports::phones> },
        { PrintForm::HistoryBuffer, "history", history },
        { PrintForm::AccessoryModules, "accessories", plain<ZoneReports::accessories> },
        { PrintForm::FixedOutputs, "fixed outputs", plain<OutputReports::fixedOutputs> },
        { PrintForm::AuthorityLevels, "authority levels", plain<AccessPhoneReports::authorityLevels> },
        { PrintForm::HolidayList, "holidays", plain<OutputReports::holidays> },
        { PrintForm::MenuOutputs, "menu outputs", plain<AccessPhoneReports::menuOutputs> },
        { PrintForm::Action, "actions", plain<OutputReports::actions> },
        { PrintForm::Schedule, "schedules", plain<OutputReports::schedules> },
        { PrintForm::Led, "LEDs", plain<OutputReports::leds> },
        { PrintForm::Buddy, "buddy", plain<ZoneReports::buddy> },
    };
    return table;
}

const Entry *find(int box)
{
    // The first match wins, so a second entry for the same box would not be reached.
    for (const Entry &entry : entries()) {
        if (entry.box == box)
            return &entry;
    }
    return nullptr;
}

BuiltReport build(int box, ReportContext &context, const ReportOptions &options)
{
    const Entry *entry = find(box);
    // A caller unsure of its box can test it with find(), which answers null instead of throwing.
    if (!entry)
        throw std::invalid_argument("no designer report for this box");
    return entry->build(context, options);
}

} // namespace ReportCatalog
