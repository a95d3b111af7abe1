/*
 * Builds the arming page of a partition from one chain of field declarations, then adds what the
 * chain does not cover: a chime box that can stand for an unset value, a question when a default
 * level points at a disabled level, and a warning about the exit delay options. Controls and
 * values are looked up again by property name, so the names in the chain, in levelProperty() and
 * in the binding order must agree. The chime bypasses the declared fields and travels through the
 * Chime property and m_chime. The chain has to run before any control is looked up.
 */
#include "KorvelPartitionArming.h"

#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelPartitionArming);

namespace
{
// Converts byte by byte as Latin-1, so the literals passed in must stay within that character set;
// a UTF-8 accented letter would come out as two characters.
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// Level 3 gives "EnableArmingLevel3". The result must match a property name declared in the
// constructor, or the lookup in askToEnableLevel() finds no field and the question is silently
// skipped.
QString levelProperty(int level)
{
    return QStringLiteral("EnableArmingLevel%1").arg(level);
}
} // namespace

KorvelPartitionArming::KorvelPartitionArming(QWidget *parent)
    : PartitionPage(s("Partition Arming"), parent)
    , m_chimeBox(new TFCheckbox(this))
{
    m_chimeBox->setObjectName(s("tfcChime"));
    m_chimeBox->setCaption(s("Ch&ime"));
    // Listens to clicked and not to a value change, so showing a loaded value is not taken for an
    // edit. An unset chime becomes -1 or 0 at the first click and cannot be unset again from the
    // box.
    connect(m_chimeBox, &TFCheckbox::clicked, this, [this] {
        // Only the operator's click changes what is stored.
        const QVariant clicked = m_chimeBox->value() ? -1 : 0;
        // Compares truth, not the number: a stored 1 with the box ticked stays 1 and is not
        // rewritten as -1. A Null has to be tested first, because toInt() would make it 0 and an
        // unticked box would then look unchanged.
        if (m_chime.isNull() || (m_chime.toInt() != 0) != m_chimeBox->value()) {
            m_chime = clicked;
            Q_EMIT chimeChanged();
        }
    });
    // Both checks share askToEnableLevel() and differ in the question alone, so that the message
    // names the setting the operator has just left.
    auto keyswitch = [this](ProgrammingPage *, const QVariant &level) {
        return askToEnableLevel(level, KeyswitchQuestion);
    };
    auto keyfob = [this](ProgrammingPage *, const QVariant &level) {
        return askToEnableLevel(level, KeyfobQuestion);
    };
    // The first string of a field is the property name the rest of the class looks it up by, the
    // second the stored column; the two often differ, as in EnableArmingLevel2 and
    // ArmingLevel2Enabled. Renaming a property here means changing levelProperty(), the lookups
    // below and the binding order as well. The order of the calls is the order on the page, and
    // column() starts the next column.
    declare(pageLayout())
        .section(s("Enabled arming levels"))
        .field(PageField::partition("EnableArmingLevel2", "ArmingLevel2Enabled", "&2", "xx025"))
        .field(PageField::partition("EnableArmingLevel3", "ArmingLevel3Enabled", "&3", "xx026"))
        .field(PageField::partition("EnableArmingLevel4", "ArmingLevel4Enabled", "&4", "xx027"))
        .field(PageField::partition("EnableArmingLevel5", "ArmingLevel5Enabled", "&5", "xx028"))
        .section(s("Default levels"))
        .field(PageField::partition(
            "KeyFOBAutoArmLevel", "KeyfobCloseLevel", "Default &keyfob/schedule arming level:", "xx118")
                   .range(2, 5)
                   .checkedBy(keyfob))
        .field(PageField::partition(
            "KeyArmLevel", "KeyswitchCloseLevel", "Default keys&witch arming level:", "xx120")
                   .range(2, 5)
                   .checkedBy(keyswitch))
        .section(s("Level changes"))
        .field(PageField::partition("LevelChangesThres1", "SamThreshold1", "Threshold &1:", "xx018")
                   .range(2, 255))
        .field(PageField::partition("LevelChangesThres2", "SamThreshold2", "Threshold 2:", "xx019")
                   .range(2, 255))
        .field(PageField::partition("LevelChangesThres3", "SamThreshold3", "Threshold 3:", "xx020")
                   .range(2, 255))
        .column()
        .section(s("Scheduled arming"))
        .field(PageField::partition(
            "EnableScheduleArming", "ScheduledArmingEnabled", "Enable sc&heduled arming", "xx094"))
        .field(PageField::partition("ScheduledArmDelay", "ScheduledArmingPeriod",
            "Time between arming notification and arming (scheduled):", "xx007")
                   .range(5, 30))
        .field(PageField::partition(
            "RequestedExtentionTime", "ExtendedPeriod", "Extension ti&me (when requested):", "xx008")
                   .range(15, 120))
        .section(s("Arming"))
        .field(PageField::partition(
            "AutoForceArming", "AutoForceArmEnable", "Enable a&uto force arming", "xx092"))
        .field(PageField::partition("QuickArming", "QuickArmingEnabled", "Enable &quick arming", "xx093"))
        .field(PageField::partition("ExteriorArmingVerification", "ExteriorSirenArmingVerificationEnabled",
            "Exterior arming &verification", "xx097"))
        .widget(m_chimeBox)
        .section(s("Bypass"))
        .field(PageField::partition(
            "MaxSensorBypass", "SensorBypassLimit", "Number of &zones that can be bypassed:", "xx017")
                   .range(0, 250))
        .field(PageField::partition(
            "AutomaticUnbypass", "AutomaticUnbypassEnabled", "Enable automatic un&bypass", "xx096"))
        .field(
            PageField::partition("SwingerBypass", "SwingerBypassEnabled", "Enable swinger b&ypass", "xx095"))
        .field(PageField::partition("SwingCount", "SwingCountB4Bypass", "Swing c&ount:", "xx021").range(1, 8))
        .column()
        .section(s("Delays"))
        .field(PageField::partition(
            "StandardEntryDelay", "StandardEntryDelay", "Standard &entry delay:", "xx003")
                   .range(24, 120))
        .field(
            PageField::partition("StandardExitDelay", "StandardExitDelay", "Standard e&xit delay:", "xx004")
                .range(24, 120))
        .field(
            PageField::partition("ExtendedDelay", "ExtendedDelay", "Exten&ded delay:", "xx005").range(1, 10))
        .section(s("Standard exit delay options"))
        .field(PageField::partition(
            "EarlyTerminationAllowed", "EarlyTermStdExitDelayEnabled", "Early &termination enabled", "xx101"))
        .field(PageField::partition(
            "OneTimeReset", "ResetStdExitDelayEnabled", "O&ne-time reset enabled", "xx102"))
        .section(s("Beeps"))
        .field(PageField::partition("FastBeepDuration", "FastBeepTime", "&Fast beep duration:", "xx006")
                   .range(5, 15))
        .field(PageField::partition(
            "ExitFastBeeps", "ExitBeepsDelayEndOnly", "Fast beeps at end of exit delay on&ly", "xx100"))
        .field(PageField::partition("StdEntryFastBeepsOnly", "BeepsStdEntryDelayOnly",
            "Beeps durin&g standard entry delay only", "xx103"));

    // The lambda keeps the bare pointer after the loop has ended. That works because the names are
    // string literals, which live as long as the program. Both boxes are connected, since either
    // one may be ticked second.
    for (const char *property : { "EarlyTerminationAllowed", "OneTimeReset" }) {
        if (auto *box = qobject_cast<TFCheckbox *>(fieldControl(s(property))))
            connect(
                box, &TFCheckbox::clicked, this, [this, property] { warnOfExitDelayOptions(s(property)); });
    }
    // The chime is bound as a page property and not declared as a field, so that setChime()
    // receives the Null and can keep it apart from 0.
    bindPageProperty(s("Chime"), s("Partition"), s("Chime"));
    // The host's order of the bindings (the layout's differs).
    finishDeclaration();
    QStringList order { s("PartitionNumber"), s("EnableScheduleArming") };
    // Levels 2 to 5 are the ones with a check box, and both default-level fields have the same
    // range. A further level would have to be added here, in the chain and in those ranges.
    for (int level = 2; level <= 5; ++level)
        order << levelProperty(level);
    order << s("LevelChangesThres1") << s("LevelChangesThres2") << s("LevelChangesThres3")
          << s("ScheduledArmDelay") << s("RequestedExtentionTime") << s("MaxSensorBypass")
          << s("SwingerBypass") << s("SwingCount") << s("AutoForceArming") << s("QuickArming")
          << s("AutomaticUnbypass") << s("FastBeepDuration") << s("StandardEntryDelay")
          << s("StandardExitDelay") << s("ExtendedDelay") << s("EarlyTerminationAllowed") << s("OneTimeReset")
          << s("KeyFOBAutoArmLevel") << s("KeyArmLevel") << s("ExteriorArmingVerification")
          << s("ExitFastBeeps") << s("StdEntryFastBeepsOnly") << s("Chime");
    setBindingOrder(order);
}

// Stores the value untouched and shows it: Null and 0 both appear unticked, and only m_chime still
// tells them apart. The change signal goes out on every call, even when the value is the same as
// before.
void KorvelPartitionArming::setChime(const QVariant &value)
{
    m_chime = value;
    {
        // Without the blocker a signal from the box could reach the click handler, which would
        // replace a loaded Null with 0.
        const QSignalBlocker quiet(m_chimeBox);
        m_chimeBox->setValue(!value.isNull() && value.toInt() != 0);
    }
    Q_EMIT chimeChanged();
}

// Replaces the upper bound of 250 declared for the bypass count, upwards as well as downwards.
// With 64 zones the operator can enter 0 to 64; a negative count is treated as 0, so the maximum
// never falls below the minimum.
void KorvelPartitionArming::setZoneLimit(int zones)
{
    setSensorMax(zones);
    if (auto *bypass = qobject_cast<NumberTranslator *>(fieldControl(s("MaxSensorBypass"))))
        bypass->setMax(qMax(0, zones));
}

// Runs as the check of both default-level fields. It returns true on every path, so it can ask and
// tick a level but never refuses the value entered.
bool KorvelPartitionArming::askToEnableLevel(const QVariant &level, const char *question)
{
    const QString property = levelProperty(level.toInt());
    // An empty level converts to 0, for which no field is declared, so it ends here without a
    // question, as does a level that is already enabled.
    if (!field(property) || fieldValue(property).toBool())
        return true;
    const int answer
        = MessageBoxService::instance()->messageBox(QString::fromLatin1(question), MessageBoxService::YesNo);
    // Any answer other than Yes leaves the default level pointing at a disabled level; the value
    // itself is kept either way.
    if (answer == MessageBoxService::Yes)
        setFieldValue(property, true);
    // The answer does not make the page invalid.
    return true;
}

// The property serves to find the box that was clicked; the decision below reads both options, so
// the order of ticking does not matter. The message has just an OK button, and both ticks stay.
void KorvelPartitionArming::warnOfExitDelayOptions(const QString &property)
{
    QWidget *box = fieldControl(property);
    if (!box || !box->isVisible() || isLoadingValues())
        return;
    if (fieldValue(s("EarlyTerminationAllowed")).toBool() && fieldValue(s("OneTimeReset")).toBool())
        MessageBoxService::instance()->messageBox(QString::fromLatin1(ExitDelayWarning),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation), QStringLiteral("WARNING"));
}
