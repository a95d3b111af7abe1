#pragma once

#include "platform/ui/RecordSetGridView.h"
#include "support/HeaderCaption.h"
#include "support/KeyboardInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QScreen>
#include <QTest>

// The five places of the account editor that show panel texts, each with
// another cell of the same row that the operator edits, and the operator's
// hand on their grids: a click on a cell's place on screen, then keys to
// whatever holds the focus.
struct TextPage {
    const char *name;
    const char *page; // the editor's tab (EditorFixture::choose)
    const char *grid; // the grid's object name
    const char *caption; // the text column's header
    const char *table; // where the text's descriptor lists are stored
    const char *column;
    int width; // characters of one stored word
    const char *otherCaption; // another cell of the row
    const char *otherTyped; // typed into it; empty: a list, moved one entry
    const char *otherColumn; // the column of table that cell writes
    const char *otherStored; // what it then holds; empty: the list entry's value
};

inline const QList<TextPage> &textPages()
{
    static const QList<TextPage> pages {
        { "zones", "sensors", "grdSensor", "Text", "tblSensor", "SensorText", 4, "Type", "", "Group", "" },
        { "menu outputs", "PartitionMisc", "grdMenuOutput", "Text", "tblMenuOutputControl", "OutputText", 4,
            "Type", "", "Type", "" },
        { "access codes", "AccessCode", "grdAccessCode", "User text", "tblAccess", "UserText", 2, "Notes",
            "kept as stored", "Notes", "kept as stored" },
        { "accessory texts", "Accessories", "grdBusText", "Text", "tblBusModuleText", "Text", 4, "Device ID",
            "70000", "DeviceID", "011170" },
        { "partition table: audio text", "PartGeneralInfo", "grdPartitionGeneral", "Audio text",
            "tblPartition", "PartitionText", 4, "Notes", "kept as stored", "Notes", "kept as stored" },
        { "partition table: keypad idle text", "PartGeneralInfo", "grdPartitionGeneral", "Keypad idle text",
            "tblPartition", "StaticText", 2, "Notes", "kept as stored", "Notes", "kept as stored" },
    };
    return pages;
}

namespace TextPageHands
{

inline QModelIndex cell(RecordSetGridView *view, int row, const QString &caption)
{
    const int column = columnOfCaption(view->model(), caption);
    return column < 0 ? QModelIndex() : view->model()->index(row, column);
}

// The grid goes to the cell as the operator takes it there, and opens it:
// a click where it shows, or, when it lies past the screen's edge, a click
// on the row's first cell on screen and the arrow keys from there; then F2.
// A click on a cell of the selected row opens the cell by itself after the
// double-click interval (the view's "selected click") and F2 is not taken
// meanwhile: that opening is waited for. The open editor, which has the
// focus; nullptr when none opened.
inline QWidget *openCell(RecordSetGridView *view, const QModelIndex &index)
{
    const QRect screen = view->screen()->geometry();
    const auto place = [view](const QModelIndex &cell) {
        view->scrollTo(cell);
        const QRect rect = view->visualRect(cell);
        return rect.isValid() ? KeyboardInput::onScreen(view->viewport(), rect.center()) : QPoint(-1, -1);
    };
    QModelIndex start = index;
    for (int column = view->frozenColumnCount();
         !screen.contains(place(start)) && column < view->model()->columnCount(); ++column) {
        if (!view->isColumnHidden(column))
            start = view->model()->index(index.row(), column);
    }
    if (!screen.contains(place(start)))
        return nullptr;
    if (!KeyboardInput::clickAt(place(start)))
        return nullptr;
    for (int presses = 0;
         view->currentIndex().column() != index.column() && presses < view->model()->columnCount();
         ++presses) {
        const Qt::Key key = view->currentIndex().column() < index.column() ? Qt::Key_Right : Qt::Key_Left;
        if (!KeyboardInput::pressAsKeyboard(key))
            return nullptr;
    }
    if (view->currentIndex() != index)
        return nullptr;
    if (!KeyboardInput::pressAsKeyboard(Qt::Key_F2))
        return nullptr;
    // F2 is not taken while a selected click's opening is due: it comes.
    if (!view->openEditor() && (index.flags() & Qt::ItemIsEditable)
        && !QTest::qWaitFor([view] { return view->openEditor() != nullptr; }, 30000))
        return nullptr;
    QWidget *editor = QApplication::focusWidget();
    return view->openEditor() && editor == view->openEditor() ? editor : nullptr;
}

// Replaces the text of the open line editor and presses Enter.
inline bool typeAndEnter(const QString &text)
{
    return KeyboardInput::pressAsKeyboard(Qt::Key_A, Qt::ControlModifier)
        && KeyboardInput::typeAsKeyboard(text) && KeyboardInput::pressAsKeyboard(Qt::Key_Return);
}

// Moves the open list one entry (down, or up from its last) and presses Enter.
inline bool nextEntryAndEnter(QComboBox *list)
{
    const Qt::Key key = list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up;
    return KeyboardInput::pressAsKeyboard(key) && KeyboardInput::pressAsKeyboard(Qt::Key_Return);
}

// Edits the page's other cell of the row as the operator does and commits
// the row; the value its column then holds, or an invalid value when the
// edit did not go through.
inline QVariant editOtherCell(RecordSetGridView *view, int row, const TextPage &page)
{
    const QModelIndex other = cell(view, row, QString::fromLatin1(page.otherCaption));
    QWidget *editor = other.isValid() ? openCell(view, other) : nullptr;
    QVariant stored = QString::fromLatin1(page.otherStored);
    if (auto *list = qobject_cast<QComboBox *>(editor)) {
        const int next
            = list->currentIndex() + 1 < list->count() ? list->currentIndex() + 1 : list->currentIndex() - 1;
        stored = list->itemData(next);
        if (!nextEntryAndEnter(list))
            return {};
    } else if (!editor || !typeAndEnter(QString::fromLatin1(page.otherTyped))) {
        return {};
    }
    if (view->openEditor() || !view->commitPendingEdit())
        return {};
    return stored;
}

// Checks what a save changed ("table row column" -> {before, after}, columns
// as the database names them, in any letter case): the
// page's stored lists are kept as they were and the other cell's column
// holds written. Empty when so, else what is wrong.
inline QString savedAsEdited(
    const QMap<QString, QPair<QVariant, QVariant>> &changed, const TextPage &page, const QVariant &written)
{
    const QString table = QString::fromLatin1(page.table) + u' ';
    bool otherWritten = false;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        if (!it.key().startsWith(table))
            continue;
        if (it.key().endsWith(u' ' + QString::fromLatin1(page.column), Qt::CaseInsensitive))
            return QStringLiteral("a stored text changed: ") + it.key();
        if (it.key().endsWith(u' ' + QString::fromLatin1(page.otherColumn), Qt::CaseInsensitive))
            otherWritten = otherWritten || it.value().second.toString() == written.toString();
    }
    if (!otherWritten)
        return QStringLiteral("%1 was not saved as %2; changed:\n%3")
            .arg(
                QLatin1String(page.otherColumn), written.toString(), QStringList(changed.keys()).join(u'\n'));
    return {};
}

} // namespace TextPageHands
