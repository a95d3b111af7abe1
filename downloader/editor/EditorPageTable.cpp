/*
 * Describes which programming page belongs on which strip and tab of the account editor and which
 * steps feed it, and answers lookups in that description. The table is built at the first call of
 * pages(), after the page classes are registered, and stays unchanged from then on. The steps are
 * only listed here, not carried out; setByName() is the tool for those that set a property by its
 * name.
 */
#include "EditorPageTable.h"

#include "controls/KorvelV1.h"
#include "platform/objects/ObjectRegistry.h"

#include <QMetaProperty>
#include <QObject>

namespace EditorPageTable
{

namespace
{

using Kind = EditorPageStep::Kind;

EditorPageStep limits(const QStringList &names)
{
    return { Kind::Limits, names };
}

EditorPageStep bindings(const QStringList &members)
{
    return { Kind::Bindings, members };
}

// These constants are built at program start and copied into the table later. pages() must
// therefore not be called from the initialiser of a static object in another source file, which
// might run before them.
const EditorPageStep DataSource { Kind::DataSource, {} };
const EditorPageStep Visible { Kind::Visible, {} };
// One step carries both flags, so a page that lists it is meant to get the two together.
const EditorPageStep Flags { Kind::AuthorityFlags,
    { QStringLiteral("OperatorHasDealerCodeAuthority"),
        QStringLiteral("OperatorHasDownloaderCodeAuthority") } };
const EditorPageStep PanelRev { Kind::PanelRev, { QStringLiteral("PanelRev") } };

// Fills one row and derives the ProgID from the class name: "CustomerData" gives
// "KorvelActiveX.CustomerData". Without a reference the page is found by its key, and without
// atShow nothing is repeated when the page is shown.
EditorPage entry(const char *strip, int tab, const char *key, const char *className,
    const QList<EditorPageStep> &atCreation, const QList<EditorPageStep> &atShow = {},
    const char *reference = "")
{
    EditorPage p;
    p.strip = QString::fromLatin1(strip);
    p.tab = tab;
    p.key = QString::fromLatin1(key);
    p.className = QString::fromLatin1(className);
    p.progId = QStringLiteral("KorvelActiveX.") + p.className;
    p.reference = QString::fromLatin1(reference);
    p.atCreation = atCreation;
    p.atShow = atShow;
    return p;
}

QList<EditorPage> makeTable()
{
    const QString customer = QStringLiteral("Customer");
    const QString system = QStringLiteral("System");
    const QString partition = QStringLiteral("Partition");
    const QString sensorMax = QStringLiteral("SensorMax");
    const QString partitionMax = QStringLiteral("PartitionMax");
    // Each row gives strip, tab, key, class, steps at creation, steps at each show and reference.
    // The order within the steps counts: the schedules page is made visible before it is bound.
    // Tab numbers may have gaps, as tabMain goes from 0 to 3 and from 8 to 11. Where a reference
    // is given it equals the key. Only Alarms and SystemSettings have steps for each show.
    QList<EditorPage> t {
        entry("tabMain", 0, "customer", "CustomerData", { bindings({ customer }) }),
        entry("tabMain", 3, "phone", "KorvelPhones",
            { limits({ partitionMax }), bindings({ system }), DataSource }),
        entry("tabMain", 4, "PhoneAccess", "KorvelPhoneAccess", { bindings({ system }) }),
        entry("tabMain", 5, "Accessories", "KorvelAccessories", { DataSource }),
        entry("tabMain", 6, "sensors", "KorvelSensors", { DataSource, bindings({ system }) }),
        entry("tabMain", 7, "ProgGroups", "KorvelProgGroup", { DataSource }),
        entry("tabMain", 8, "InOut", "KorvelInOut", { bindings({ system }) }),
        entry("tabMain", 11, "Alarms", "KorvelAlarms", { bindings({ system }) }, { DataSource }),
        entry("tabMain", 12, "EventMask", "KorvelEventMask", { DataSource }),
        entry(
            "tabMain", 13, "SystemSettings", "KorvelSystemSettings", { bindings({ system }) }, { PanelRev }),
        entry("tabMain", 14, "history", "KorvelHistoryBuffer", { DataSource }),
        entry("tabPartition", 0, "PartGeneralInfo", "KorvelPartitionGeneral",
            { bindings({ system }), DataSource }),
        entry("tabPartition", 1, "PartitionAlarms", "KorvelPartitionAlarms",
            { limits({ sensorMax, partitionMax }), bindings({ partition, system }) }, {}, "PartitionAlarms"),
        entry("tabPartition", 2, "PartitionMisc", "KorvelPartitionMisc",
            { limits({ partitionMax }), bindings({ partition }), DataSource }, {}, "PartitionMisc"),
        entry("tabPartition", 3, "PartitionReporting", "KorvelPartitionReporting",
            { limits({ partitionMax }), bindings({ partition }) }, {}, "PartitionReporting"),
        entry("tabPartition", 4, "PartitionArming", "KorvelPartitionArming",
            { limits({ sensorMax, partitionMax }), bindings({ partition }) }, {}, "PartitionArming"),
        entry("tabPartition", 5, "PartitionSensors", "KorvelPartitionSensors",
            { limits({ partitionMax }), bindings({ partition, system }) }, {}, "PartitionSensors"),
        entry("tabCodes", 0, "AccessCode", "KorvelAccessCode", { Flags, bindings({ system }), DataSource }),
        entry("tabCodes", 1, "ProgAuthorityLevel", "KorvelAuthorityLevels", { DataSource }, {},
            "ProgAuthorityLevel"),
        entry("tabProgrammableOutput", 0, "ProgOutputs", "KorvelOutputMain", { DataSource }),
        entry("tabProgrammableOutput", 1, "FixedOutputs", "FixedOutputs", { DataSource }),
        entry("tabProgrammableOutput", 2, "LED", "LEDS", { DataSource }),
        entry("tabSchedule", 0, "schedules", "KorvelScheduleAction",
            { Visible, bindings({ system }), DataSource }),
        entry("tabSchedule", 1, "Holiday", "Holiday", { bindings({ system }), DataSource }),
    };
    // Sets what entry() has no argument for. The loop variable must be a reference, or the changes
    // would go to copies.
    for (EditorPage &p : t) {
        // Only the tab is marked as hidden; the row stays in the table, and page() still finds it.
        if (p.key == QLatin1String("ProgGroups"))
            p.tabHidden = true;
        // Its ProgID is written in lower case; ProgIDs match without regard to case.
        if (p.className == QLatin1String("FixedOutputs"))
            p.progId = QStringLiteral("KorvelActiveX.fixedoutputs");
    }
    return t;
}

} // namespace

const QList<EditorPage> &pages()
{
    // A local static is initialised once, even with several threads calling, and lives until the
    // program ends. References and pointers into the table therefore stay valid, and callers must
    // not delete them.
    static const QList<EditorPage> table = [] {
        // Comes first so that whoever holds a page from this table can ask isAvailable() about it
        // and find the classes registered.
        KorvelV1::registerClasses();
        return makeTable();
    }();
    return table;
}

const EditorPage *page(const QString &key)
{
    // Compares every key in turn until one matches, so "HOLIDAY" finds "Holiday". If two keys
    // differed only in case, the later one could never be found.
    for (const EditorPage &p : pages()) {
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

bool isAvailable(const EditorPage &page)
{
    // Asks by ProgID and not by class name, so the spelling set in the table is what counts. The
    // answer depends on the registration that pages() performs.
    return ObjectRegistry::instance().contains(page.progId);
}

// Searches the declared properties by hand, because QObject::setProperty() compares names exactly
// and would add a dynamic property for an unknown one. A caller that needs no reason may pass a
// null error.
bool setByName(QObject *page, const QString &name, const QVariant &value, QString *error)
{
    if (!page) {
        if (error)
            *error = QStringLiteral("no page to set %1 on").arg(name);
        return false;
    }
    const QMetaObject *meta = page->metaObject();
    // A meta-object lists inherited properties before those of the class itself. Going backwards
    // lets a property of the derived class win over an inherited one of the same name.
    for (int i = meta->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty p = meta->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The first match decides: a read-only property ends the search, even if a base class has
        // another whose name differs only in case.
        if (!p.isWritable()) {
            if (error)
                *error = QStringLiteral("%1 has no writable property %2")
                             .arg(QString::fromLatin1(meta->className()), name);
            return false;
        }
        // write() returns false when, for instance, the value cannot be converted to the
        // property's type; that is reported separately from an unknown name.
        if (p.write(page, value))
            return true;
        if (error)
            *error = QStringLiteral("%1 refused the value of %2")
                         .arg(QString::fromLatin1(meta->className()), name);
        return false;
    }
    // Reached only when no name matched. className() gives the object's actual class, so the
    // message names the page and not just QObject.
    if (error)
        *error = QStringLiteral("%1 has no property %2").arg(QString::fromLatin1(meta->className()), name);
    return false;
}

} // namespace EditorPageTable
