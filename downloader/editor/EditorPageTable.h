#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;

// Where the account editor shows each programming page and how it feeds it:
// strip and tab, the key the page is kept under, the page class and its
// ProgID, and the steps done when the page is created (in order) and every
// time it is shown.
struct EditorPageStep {
    enum class Kind {
        Limits, // names: the limits, each from the System row (SensorMax, PartitionMax)
        AuthorityFlags, // the operator's dealer- and downloader-code authority, when there is an operator
        Bindings, // names: the data members the page's bindPage uses, in its order
        DataSource, // the account's KorvelDataSource
        Visible, // made visible (before its bindings on the schedules page)
        PanelRev, // the window's panel revision
    };
    Kind kind;
    QStringList names;
    bool operator==(const EditorPageStep &other) const = default;
};

struct EditorPage {
    QString strip; // "tabMain", "tabPartition", "tabCodes", "tabProgrammableOutput", "tabSchedule"
    int tab = 0;
    QString key;
    QString className;
    QString progId;
    QString reference; // the window's reference that finds the page again; empty: found by key
    bool tabHidden = false;
    QList<EditorPageStep> atCreation;
    QList<EditorPageStep> atShow;
};

namespace EditorPageTable
{

// Every page, in the order of the editor's strips. The first call makes sure
// KorvelV1's classes are registered.
const QList<EditorPage> &pages();
// The page kept under key (without regard to case), or nullptr.
const EditorPage *page(const QString &key);
// A tab whose page class is not registered stays hidden.
bool isAvailable(const EditorPage &page);

// Sets a limit or flag of a page by name, without regard to case. Refuses
// (false, with the reason in *error) a name the page has no writable
// property for, instead of adding a dynamic property.
bool setByName(QObject *page, const QString &name, const QVariant &value, QString *error = nullptr);

} // namespace EditorPageTable
