#pragma once

#include "controls/pages/PageHost.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"
#include "support/ScriptedMessageBoxService.h"

#include <QApplication>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <functional>

// Rows of an account's data group replaced by the test's own (the table's
// other columns from the first row the fixture wrote), and a modal dialog
// answered as soon as it is up.
namespace Outputs2
{

// Deletes every row of the record set, then adds one row per map with the
// account's AccountId, the other columns from the first row it held.
inline void replaceRows(RecordSet *rows, const QVariant &accountId, const QList<QVariantMap> &wanted)
{
    AccountHost::replaceRows(rows, accountId, wanted, AccountHost::OtherColumns::FromFirstRow);
}

// Runs an action on the modal dialog of type T as soon as it is up.
template<typename T> void whenModal(std::function<void(T *)> action)
{
    QTimer::singleShot(0, [action] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            action(dialog);
        else
            qWarning("no modal dialog of the expected type");
    });
}

// Selects rows of a grid with its record selectors, as the operator's Ctrl+clicks do.
inline void selectRows(RecordSetGridView *grid, const QList<int> &rows)
{
    grid->clearSelection();
    for (int row : rows)
        grid->selectionModel()->select(
            grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// For a person to look at: KORVEL_SCREENSHOT_DIR=<folder> saves the widget as <name>.png.
inline void saveLook(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The widgets that Tab reaches from the first (once enabled), in order, until it comes back.
inline QList<QWidget *> tabChain(QWidget *first)
{
    QList<QWidget *> chain;
    QWidget *w = first;
    do {
        if (w->isVisibleTo(first->window()) && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
        w = w->nextInFocusChain();
    } while (w && w != first && chain.size() < 200);
    return chain;
}

inline int columnOf(RecordSetGridView *grid, const QString &caption)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

} // namespace Outputs2
