/*
 * Declares the page for the panel's own inputs and outputs, column by column, through a single
 * PageBuilder. Numbered points are generated in loops that put the point number into the property,
 * column and label, while tip numbers come from small tables or a sum. The constructor does all
 * the work; there are no rules or later steps.
 */
#include "KorvelInOut.h"

#include "platform/objects/ObjectRegistry.h"

KORVEL_REGISTER_CLASS(KorvelInOut);

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Stored in steps of 16 ms, shown in seconds.
PageField responseTime(const QString &property, const QString &column, const QString &label, int tip)
{
    // Counted in stored steps, 8 to 255 is 0.128 to 4.080 seconds. The tip argument is an offset:
    // 6 gives "17006" and 118 gives "17118".
    return PageField::system(property, column)
        .label(label)
        .range(8, 255)
        .scale(0.016f, s("#.000"))
        .tip(QString::number(17000 + tip));
}

// Also used for the output activation delay, so that too starts at 1 and cannot be entered as 0.
PageField interval(const char *property, const char *column, const char *label, const char *tip)
{
    return PageField::system(s(property), s(column)).label(s(label)).range(1, 999).tip(s(tip));
}
} // namespace

KorvelInOut::KorvelInOut(QWidget *parent)
    : ProgrammingPage(parent)
{
    setValidation({ s("Input/Output") });

    PageBuilder page = declare();
    page.section(s("General input response time"));
    // Point n takes entry n - 1. The numbers are not consecutive, since the seventh jumps to 118,
    // so they cannot be computed from n.
    const int generalTips[] = { 6, 7, 8, 9, 10, 11, 118 };
    for (int n = 1; n <= 7; ++n)
        page.field(responseTime(s("GIO%1ResponseTime").arg(n), s("GeneralInput%1ResponseTime").arg(n),
            s("GI &%1:").arg(n), generalTips[n - 1]));
    page.column().section(s("Expansion input response time"));
    // Needs one entry for each of the eight inputs; a longer loop would read past the end.
    const int expansionTips[] = { 12, 13, 14, 15, 16, 17, 119, 120 };
    for (int n = 1; n <= 8; ++n)
        page.field(responseTime(s("ExpansionInput%1ResponseTime").arg(n),
            s("ExpansionInput%1ResponseTime").arg(n), s("EI %1:").arg(n), expansionTips[n - 1]));
    page.column().section(s("General I/O direction"));
    // Tips run from 17063 for point 1 to 17068 for point 6.
    for (int n = 1; n <= 6; ++n) {
        const QList<GridValueItem> directions { { 0, s("In") }, { 1, s("Out") } };
        const QString tip = QString::number(17062 + n);
        page.field(PageField::system(s("GIO%1Direction").arg(n), s("GeneralIo%1Ouput").arg(n))
                       .label(s("GIO %1").arg(n))
                       .options(directions)
                       .tip(tip));
    }
    page.column()
        .section(s("&Activation intervals"))
        .field(interval("IntervalATime", "OutputOneShotTimeA", "A:", "17113"))
        .field(interval("IntervalBTime", "OutputOneShotTimeB", "B:", "17114"))
        .field(interval("IntervalCTime", "OutputOneShotTimeC", "C:", "17115"))
        .field(interval("IntervalDTime", "OutputOneShotTimeD", "D:", "17116"))
        .column()
        .field(interval("OutputDelay", "OutputActivationDelay", "&Output activation delay:", "17112"));
}
