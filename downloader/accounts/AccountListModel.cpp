/*
 * Defines the read-only account grid and the texts of its coded columns. A display function
 * receives one stored value, which is enough for panel, connection and load; the revision text
 * needs two fields, so data() answers that column itself and leaves the others to RecordSetModel.
 */
#include "AccountListModel.h"

#include "common/General.h"

namespace
{

// The last function returns no value whatever is typed, so these computed texts cannot be turned
// back into a stored code.
GridColumn shown(const QString &caption, const QString &field, GridColumn::DisplayFunction display)
{
    auto readOnly = [](const QString &, QString *) { return std::optional<QVariant>(); };
    return GridColumn::descriptorText(caption, field, std::move(display), readOnly).setLocked();
}

// Codes without a name give an empty text. Null is tested first because toInt() would make it 0, a
// real code: an account without a job would read "Callin" and "Upload".
QString codeText(const QVariant &stored, const QList<std::pair<int, QString>> &names)
{
    if (stored.isNull())
        return {};
    for (const auto &[code, name] : names) {
        if (stored.toInt() == code)
            return name;
    }
    return {};
}

} // namespace

AccountListModel::AccountListModel(QObject *parent)
    : RecordSetModel(parent)
{
    setReadOnly(true);
    setKeyColumn(QStringLiteral("AccountId"));
    // The position in this list is the column number, and the Column enum depends on it: Panel is
    // 5, Panel Rev. 6 and Notes 9. A column inserted before these shifts them.
    setColumns({
        GridColumn::text(tr("Folder"), QStringLiteral("Folder")).setLocked(),
        GridColumn::text(tr("Account #"), QStringLiteral("DownloaderAccountNumber")).setLocked(),
        GridColumn::text(tr("Business Name"), QStringLiteral("BusinessName")).setLocked(),
        GridColumn::text(tr("Last Name"), QStringLiteral("ContactsLastName")).setLocked(),
        GridColumn::text(tr("First Name"), QStringLiteral("ContactsFirstName")).setLocked(),
        shown(tr("Panel"), QStringLiteral("PanelType"),
            [](const QVariant &stored) { return General::panelTypeName(quint8(stored.toInt())); }),
        // The text needs the row's PanelType too: data() computes it.
        shown(tr("Panel Rev."), QStringLiteral("PanelRevision"), [](const QVariant &) { return QString(); }),
        shown(tr("Connection"), QStringLiteral("ConnectionType"),
            [](const QVariant &stored) {
                return codeText(stored, { { 1, tr("Callout") }, { 0, tr("Callin") } });
            }),
        shown(tr("Load"), QStringLiteral("LoadType"),
            [](const QVariant &stored) {
                return codeText(
                    stored, { { 0, tr("Upload") }, { 1, tr("Download") }, { 2, tr("User Specified") } });
            }),
        GridColumn::text(tr("Notes"), QStringLiteral("Notes")).setLocked(),
        GridColumn::text(tr("User1"), QStringLiteral("UserField1")).setLocked(),
        GridColumn::text(tr("User2"), QStringLiteral("UserField2")).setLocked(),
    });
}

QString AccountListModel::revisionText(const QVariant &panelType, const QVariant &panelRevision)
{
    return General::panelRevisionText(quint8(panelType.toInt()), quint8(panelRevision.toInt()));
}

QVariant AccountListModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the present row count before it is read; an index beyond it goes
    // to the base class.
    if (index.isValid() && index.column() == PanelRevisionColumn
        && (role == Qt::DisplayRole || role == Qt::EditRole) && recordSet() && index.row() < rowCount()) {
        const RecordSet::Row row = recordSet()->row(index.row());
        return revisionText(
            row.value(QStringLiteral("PanelType")), row.value(QStringLiteral("PanelRevision")));
    }
    return RecordSetModel::data(index, role);
}
