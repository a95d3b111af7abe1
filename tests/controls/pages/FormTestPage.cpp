/*
 * Builds a programming page from a declaration instead of hand-placed controls. The constructor
 * makes the special widgets, declares sections and fields against partition, system and customer
 * columns, and attaches rules that depend on limits or number ranges. The access code grid takes a
 * second path: it is placed by the declaration, gets its columns from addGrid and receives its
 * rows in dataSourceChanged. Its model must therefore be in place before a data source arrives.
 */
#include "FormTestPage.h"

#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/KorvelProgCadence.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetModel.h"

#include <QVBoxLayout>

// Makes the class known to ObjectRegistry, so that a page can be created by name, as
// PageHost::show does.
KORVEL_REGISTER_CLASS(FormTestPage);

namespace
{
// Each byte becomes one character, so literals passed here must stay within Latin-1; a UTF-8
// accented letter would turn into two characters.
QString s(const char *text)
{
    return QString::fromLatin1(text);
}
} // namespace

// The cadence control and the grid are created in the initializer list because the declaration
// below refers to both. They are children of the page, so Qt deletes them with it.
FormTestPage::FormTestPage(QWidget *parent)
    : ProgrammingPage(parent)
    , m_cadence(new KorvelProgCadence(this))
    , m_codes(new RecordSetGridView(this))
{
    setValidation({ s("Form Test") });
    auto *layout = new QVBoxLayout(this);
    auto *selector = new PartitionControl(this);
    selector->setObjectName(s("prtPartition"));
    // Hands the selector to the base class, which selector() reads it back from; this class keeps
    // no pointer of its own.
    setPartitionControl(selector);
    layout->addWidget(selector);

    // Puts OFF, stored as 0, ahead of the entries that the SensorMax rule supplies. The three
    // keyfob fields share this list and differ in whenUnoffered: ShowNone, the default and
    // ShowUnknown, so each way of treating a stored value outside the list can be tried.
    const QList<GridValueItem> off { { 0, s("OFF") } };
    // Ranges that share a column or list must meet without overlap. ExitLevel offers two levels in
    // 0 to 5 and three from 6 up. PagerId has a number field for 0 to 5 and a text field from 6,
    // and boundIn and shownIn carry the same range so that the visible field is the bound one.
    // Both cadence bytes bind to the one m_cadence widget, under different property names. Each
    // Alt letter is used once across the sections and fields; F, J, Q and Z are still free.
    declare()
        .section(s("&Keyfob"))
        .field(PageField::partition(s("KeyfobArmKey"), s("KeyfobArmKeyAssign"))
                   .label(s("&Arm key"))
                   .values({})
                   .whenUnoffered(PageField::Unoffered::ShowNone)
                   .rule(PageRule::upToLimit(s("SensorMax")).startingWith(off)))
        .field(PageField::partition(s("KeyfobDisarmKey"), s("KeyfobDisarmKeyAssign"))
                   .label(s("&Disarm key"))
                   .values({})
                   .rule(PageRule::upToLimit(s("SensorMax")).startingWith(off)))
        .field(PageField::partition(s("KeyfobStarKey"), s("KeyfobStarKeyAssign"))
                   .label(s("&Star key"))
                   .values({})
                   .whenUnoffered(PageField::Unoffered::ShowUnknown)
                   .rule(PageRule::upToLimit(s("SensorMax")).startingWith(off)))
        .field(PageField::partition(s("ExitLevel"), s("KeyfobCloseLevel"))
                   .label(s("E&xit level"))
                   .values({})
                   .rule(PageRule::itemsIn(0, 5, { { 1, s("Level 1") }, { 2, s("Level 2") } }))
                   .rule(PageRule::itemsIn(
                       6, INT_MAX, { { 1, s("Level 1") }, { 2, s("Level 2") }, { 3, s("Level 3") } })))
        .field(PageField::partition(s("AgentRelease1"), s("AgentReleaseZone1"))
                   .label(s("A&gent release zone"))
                   .range(0, 1000)
                   .rule(PageRule::maxFromLimit(s("SensorMax"))))
        .section(s("A&rming"))
        .field(
            PageField::partition(s("SwingerBypass"), s("SwingerBypassEnabled")).label(s("S&winger bypass")))
        .field(PageField::partition(s("SwingCount"), s("SwingCountB4Bypass"))
                   .label(s("Swing &count"))
                   .range(1, 15)
                   .rule(PageRule::enabledWhen(s("SwingerBypass"))))
        .field(PageField::partition(s("ArmingLevel2"), s("ArmingLevel2Enabled"))
                   .label(s("Arming &level 2"))
                   .ul864Forbidden())
        .field(PageField::partition(s("LatchKeyTime"), s("LatchKeyTime"))
                   .label(s("Latchkey ti&me"))
                   .tip(s("xx041")))
        .field(PageField::partition(s("HouseCode"), s("X10HouseCode1"))
                   .label(s("&House code"))
                   .options({ { 0, s("House A") }, { 1, s("House B") }, { 2, s("House C") } }))
        .field(PageField::partition(s("AccountNumber"), s("PartitionAccountNumber1"))
                   .label(s("Acc&ount number"))
                   .chars(s("0-9A-F"), PageField::LetterCase::UpperCase)
                   .pad(8))
        .column()
        .section(s("S&ystem"))
        .field(PageField::system(s("BatteryLow"), s("BatteryThresholdLow"))
                   .label(s("Low &battery"))
                   .range(0, 255)
                   .scale(0.059f, s("##.0"))
                   .tip(s("17093")))
        .field(PageField::system(s("DialPrefix"), s("Line1DialPrefix"))
                   .label(s("Dial &prefix"))
                   .chars(s("0-9*#")))
        .field(PageField::system(s("SystemPagerID"), s("PagerId"))
                   .label(s("Pager &ID"))
                   .as(PageField::Kind::Number)
                   .range(0, 255)
                   .rule(PageRule::boundIn(0, 5))
                   .rule(PageRule::shownIn(0, 5)))
        .field(PageField::system(s("SystemPagerIDText"), s("PagerId"))
                   .label(s("Pager &text"))
                   .chars(s("0-9"))
                   .rule(PageRule::boundIn(6))
                   .rule(PageRule::shownIn(6)))
        .field(PageField::system(s("DaylightSavings"), s("DayLightSavingsEnabled"))
                   .label(s("Daylight sa&vings"))
                   .rule(PageRule::shownIn(7)))
        .field(PageField::system(s("CadenceByte1"), s("ProgCadenceByte1")).placed(m_cadence).bindAs("byte1"))
        .field(PageField::system(s("CadenceByte2"), s("ProgCadenceByte2")).placed(m_cadence).bindAs("byte2"))
        .section(s("C&ustomer"))
        .field(PageField::customer(s("InstallDate"), s("InstallationDate")).label(s("Installed o&n")))
        .field(PageField::customer(s("BusinessName"), s("BusinessName")).label(s("Busin&ess")))
        .section(s("Access codes"))
        .widget(m_codes);
    m_codes->setObjectName(s("grdCodes"));
    // The view is the model's parent, so they go together. The model has no rows until
    // dataSourceChanged sets them.
    m_codes->setRecordSetModel(new RecordSetModel(m_codes));
    const QString access = s("tblAccess");
    // The partition column starts with an empty list because its rule fills it from PartitionMax
    // and can add 255, shown as Global, at the end. Codes take digits only and are padded to 4.
    addGrid(m_codes,
        {
            PageField::grid(access, s("Id")).label(s("Code #")).locked(),
            PageField::grid(access, s("PartitionNumber"))
                .label(s("Partition"))
                .values({})
                .whenUnoffered(PageField::Unoffered::ShowUnknown)
                .rule(PageRule::upToLimit(s("PartitionMax")).endingWith({ { 255, s("Global") } }, 6)),
            PageField::grid(access, s("CodeDigits")).label(s("Code")).chars(s("0-9")).pad(4),
            PageField::grid(access, s("Notes")).label(s("Comments")).rule(PageRule::shownIn(7)),
        });
    // Ties properties of the page itself, not controls, to columns. The property and the column
    // share a name in the first call but differ in the second.
    bindPageProperty(s("PartitionNumber"), s("Partition"), s("PartitionNumber"));
    bindPageProperty(s("NonUL864"), s("System"), s("NonUL864System"));
}

// A missing source, or one of another type, makes the cast null. The model is then given null, so
// the grid does not keep rows from the former source.
void FormTestPage::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_codes->recordSetModel()->setRecordSet(source ? source->AccessCode() : nullptr);
}
