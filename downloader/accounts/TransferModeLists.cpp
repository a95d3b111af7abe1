/*
 * Shows each job category in one of three lists and lets the operator move it between neighbours.
 * The lists themselves hold the state: filling them from a row or from a load type clears them
 * first, and items and FindTransferList read the answer back from what they show. A transfer mode
 * is used directly as the index into m_lists, so modes passed in must lie in 0 to 2. Categories
 * have to be set before a fill can put anything into the lists.
 */
#include "TransferModeLists.h"

#include "FieldNameSetCollection.h"
#include "JobTable.h"
#include "platform/db/RecordSet.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TransferModeLists::TransferModeLists(HistoryOnDownload history, QWidget *parent)
    : QGroupBox(tr("Panel categories transfer mode"), parent)
    , m_history(history)
{
    setObjectName(QStringLiteral("fraTransferMode"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Upload:"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Don't transfer:"), this), 0, 2);
    grid->addWidget(new QLabel(tr("Download:"), this), 0, 4);
    // The grid columns follow the screen order, not the mode values: Don't transfer has mode 2 but
    // sits in the middle. Columns 1 and 3 stay free for the move buttons.
    grid->addWidget(createList(JobTable::Upload, tr("Upload:"), QStringLiteral("lstXferModeUpload")), 1, 0);
    grid->addWidget(
        createList(JobTable::DontTransfer, tr("Don't transfer:"), QStringLiteral("lstXferModeDont")), 1, 2);
    grid->addWidget(
        createList(JobTable::Download, tr("Download:"), QStringLiteral("lstXferModeDownload")), 1, 4);

    m_upload2Dont = createMoveButton(
        QStringLiteral(">>"), QStringLiteral("cmdUpoad2Dont"), JobTable::Upload, JobTable::DontTransfer);
    m_dont2Upload = createMoveButton(
        QStringLiteral("<<"), QStringLiteral("cmdDont2Upload"), JobTable::DontTransfer, JobTable::Upload);
    m_dont2Download = createMoveButton(
        QStringLiteral(">>"), QStringLiteral("cmdDont2Download"), JobTable::DontTransfer, JobTable::Download);
    m_download2Dont = createMoveButton(
        QStringLiteral("<<"), QStringLiteral("cmdDownload2Dont"), JobTable::Download, JobTable::DontTransfer);
    // Stretches above and below keep each pair of buttons centred beside the lists.
    auto *left = new QVBoxLayout;
    left->addStretch();
    left->addWidget(m_upload2Dont);
    left->addWidget(m_dont2Upload);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(m_dont2Download);
    right->addWidget(m_download2Dont);
    right->addStretch();
    grid->addLayout(left, 1, 1);
    grid->addLayout(right, 1, 3);
}

namespace
{
// Room beside an item's text for the item's own margins, in pixels.
constexpr int ListTextMargin = 8;
// Room beside a move button's text, in pixels.
constexpr int MoveButtonMargin = 20;
} // namespace

QListWidget *TransferModeLists::createList(int mode, const QString &caption, const QString &objectName)
{
    auto *list = new QListWidget(this);
    list->setObjectName(objectName);
    list->setAccessibleName(caption);
    // The list places new items itself, so the order in which categories are added or moved back
    // does not matter.
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // As wide as the longest category name (the toolkit's default width made
    // the job forms wider than the main window).
    int textWidth = 0;
    // The names come from JobTable because m_categories is still null while the constructor runs.
    for (const JobTable::Category &category : JobTable::categories())
        textWidth = qMax(textWidth, list->fontMetrics().horizontalAdvance(category.displayName));
    // The frame counts on both sides, and the scroll bar's width is reserved even while none
    // shows. With a text of 120, a frame of 1 and a scroll bar of 16 pixels the width is 120 + 2 +
    // 16 + 8 = 146.
    list->setFixedWidth(textWidth + 2 * list->frameWidth()
        + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + ListTextMargin);
    m_lists[mode] = list;
    return list;
}

QToolButton *TransferModeLists::createMoveButton(
    const QString &text, const QString &objectName, int fromMode, int toMode)
{
    // A tool button: ">>" and "<<" need no more than their text (a push
    // button's least width made the job forms wider than the main window).
    auto *button = new QToolButton(this);
    button->setText(text);
    button->setObjectName(objectName);
    // A tool button normally takes the focus from Tab only; this lets a click give it the focus
    // too.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + MoveButtonMargin);
    // The button remembers the two modes, not the lists, which are looked up at each click.
    connect(button, &QToolButton::clicked, this,
        [this, fromMode, toMode] { MoveSelectedItems(fromMode, toMode); });
    return button;
}

void TransferModeLists::clearLists()
{
    for (QListWidget *list : m_lists)
        list->clear();
}

QStringList TransferModeLists::items(int mode) const
{
    QStringList names;
    for (int i = 0; i < m_lists[mode]->count(); ++i)
        names.append(m_lists[mode]->item(i)->text());
    return names;
}

void TransferModeLists::FillTransferLists(const RecordSet &row)
{
    // Clearing comes before the test for categories, so without them the lists end up empty
    // instead of keeping the previous row's contents.
    clearLists();
    if (!m_categories)
        return;
    for (const FieldNameSet &set : *m_categories) {
        int mode = row.value(set.FieldName).toInt();
        // A value outside the set is shown where it changes nothing.
        if (mode < JobTable::Upload || mode > JobTable::DontTransfer)
            mode = JobTable::DontTransfer;
        m_lists[mode]->addItem(set.DisplayName);
    }
}

void TransferModeLists::ConfigureXferModeFrame(int loadType)
{
    const bool userSpecified = loadType == JobTable::UserSpecified;
    for (QListWidget *list : m_lists)
        list->setEnabled(userSpecified);
    for (QToolButton *button : { m_upload2Dont, m_dont2Upload, m_dont2Download, m_download2Dont })
        button->setEnabled(userSpecified);
    // A user-specified type passes through here without a refill: the lists keep what they held
    // and only become editable.
    ConfigureXferModeListBoxes(loadType);
}

void TransferModeLists::ConfigureXferModeListBoxes(int loadType)
{
    if (!m_categories || (loadType != JobTable::UploadFromPanel && loadType != JobTable::DownloadToPanel))
        return;
    clearLists();
    const int mode = loadType == JobTable::UploadFromPanel ? JobTable::Upload : JobTable::Download;
    for (const FieldNameSet &set : *m_categories) {
        const bool history
            = set.DisplayName.compare(QLatin1String(JobTable::HistoryBuffer), Qt::CaseInsensitive) == 0;
        // The history category is held back in one case only, a download job on a form that asked
        // for DontTransfer; an upload job lists it under Upload like the others.
        if (mode == JobTable::Download && history && m_history == HistoryOnDownload::DontTransfer)
            m_lists[JobTable::DontTransfer]->addItem(set.DisplayName);
        else
            m_lists[mode]->addItem(set.DisplayName);
    }
}

int TransferModeLists::FindTransferList(const QString &displayName) const
{
    for (int mode : { int(JobTable::Upload), int(JobTable::Download) }) {
        for (const QString &name : items(mode)) {
            if (name.compare(displayName, Qt::CaseInsensitive) == 0)
                return mode;
        }
    }
    // A name that is in no list at all gives the same answer as one in the middle list.
    return JobTable::DontTransfer;
}

bool TransferModeLists::moveItem(const QString &displayName, int fromMode, int toMode)
{
    QListWidget *from = m_lists[fromMode];
    for (int i = from->count() - 1; i >= 0; --i) {
        if (from->item(i)->text().compare(displayName, Qt::CaseInsensitive) == 0) {
            // The moved item keeps the spelling it had in the list, not the caller's, since the
            // match ignores case. The text is copied before the item is deleted.
            m_lists[toMode]->addItem(from->item(i)->text());
            delete from->takeItem(i);
            return true;
        }
    }
    return false;
}

void TransferModeLists::MoveSelectedItems(int fromMode, int toMode)
{
    QListWidget *from = m_lists[fromMode];
    // Counting down keeps the remaining indexes valid. With rows 1 and 2 selected, taking row 1
    // while counting up would shift row 2 into its place and the loop would step over it.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (from->item(i)->isSelected()) {
            m_lists[toMode]->addItem(from->item(i)->text());
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete from->takeItem(i);
        }
    }
}
