/*
 * Shows one wide grid divided into three parts and lets the user jump between them. partStarts()
 * supplies the first column of each part, and both the heading links and keepPart() use it to
 * reach showFromColumn(), which does the scrolling. A click on a column header also ends there, by
 * way of the part that holds the current cell. The column list built in the constructor has to
 * agree with those start numbers.
 */
#include "KorvelProgGroup.h"

#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageRowModel.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelProgGroup);

namespace
{
// Positions in the field list built by the constructor, counted from 0. Six general columns, five
// level columns and the comment fill 0 to 11, so A starts at 12; its seven columns fill 12 to 18,
// so B starts at 19. Adding or removing a column before or inside A means changing these numbers
// too.
constexpr int BehaviorAStart = 12;
constexpr int BehaviorBStart = 19;
} // namespace

// The starts must stay in ascending order, because keepPart() takes the last one that does not
// exceed the current column. Their number must match partHeadings(), as the constructor pairs the
// two lists by index.
QList<int> KorvelProgGroup::partStarts()
{
    return { 0, BehaviorAStart, BehaviorBStart };
}

QStringList KorvelProgGroup::partHeadings()
{
    return { QStringLiteral("General"), QStringLiteral("Behavior A"), QStringLiteral("Behavior B") };
}

KorvelProgGroup::KorvelProgGroup(QWidget *parent)
    : ProgrammingPage(parent)
    , m_model(new PageRowModel(this))
    , m_grid(new RecordSetGridView(this))
{
    setValidation({ QStringLiteral("Programable Group") });
    const QString table = QStringLiteral("tblProgrammableGroup");
    const auto col = [&table](const QString &caption, const QString &column) {
        return PageField::grid(table, column).label(caption);
    };
    QList<GridValueItem> sirenTypes;
    // The upper bound is included, so there are 67 choices, each shown as its own number.
    for (int type = 0; type <= 66; ++type)
        sirenTypes << GridValueItem { type, QString::number(type) };
    const QList<GridValueItem> delays { { 0, QStringLiteral("Instant") }, { 1, QStringLiteral("Standard") },
        { 2, QStringLiteral("Extended") }, { 3, QStringLiteral("Twice Extended") },
        { 4, QStringLiteral("Follower") } };
    QList<PageField> fields {
        col(QStringLiteral("Group #"), QStringLiteral("GroupNumber")).locked(),
        col(QStringLiteral("2 Trip"), QStringLiteral("TwoTrip")),
        col(QStringLiteral("Bypass allowed"), QStringLiteral("BypassAllowed")),
        col(QStringLiteral("Restore req."), QStringLiteral("RestoreRequired")),
        col(QStringLiteral("Supervised"), QStringLiteral("Supervised")),
        col(QStringLiteral("Reset activity"), QStringLiteral("ResetsActivityTimer")),
    };
    // The level number goes into both the caption and the field name: level 3 gives "Lvl 3 A" over
    // Level3BehaviorA.
    for (int level = 1; level <= 5; ++level)
        fields << col(QStringLiteral("Lvl %1 A").arg(level), QStringLiteral("Level%1BehaviorA").arg(level));
    fields << col(QStringLiteral("Comment"), QStringLiteral("Notes")).length(100);
    // Runs once for each set, with the letter as the prefix of the field name: "A" gives
    // ASirenAlarmType to ADelay, "B" gives BSirenAlarmType to BDelay. The captions are the same in
    // both sets, so only the position of a column tells the user which set it belongs to.
    for (const QString &set : { QStringLiteral("A"), QStringLiteral("B") }) {
        fields << col(QStringLiteral("Siren type"), set + QStringLiteral("SirenAlarmType")).values(sirenTypes)
               << col(QStringLiteral("Siren silenced @ kissoff"),
                      set + QStringLiteral("SirenSilencedKissOff"))
               << col(QStringLiteral("Siren silenced @ restoral"),
                      set + QStringLiteral("SirenSilencedRestoral"))
               << col(QStringLiteral("Report alarm"), set + QStringLiteral("ReportAlarm"))
               << col(QStringLiteral("Report restoral"), set + QStringLiteral("ReportAlarmRestoral"))
               << col(QStringLiteral("Report cancel"), set + QStringLiteral("ReportAlarmCancel"))
               << col(QStringLiteral("Delay"), set + QStringLiteral("Delay")).values(delays);
    }
    m_model->setKeyColumn(QStringLiteral("Id"));
    // The sort in force is compared with the ascending sort letter for letter.
    m_model->setSortComparison(Qt::CaseSensitive);
    m_grid->setObjectName(QStringLiteral("grdProgramGroup"));
    m_grid->setRecordSetModel(m_model);
    addGrid(m_grid, fields);
    connect(m_grid, &RecordSetGridView::headerClicked, this, &KorvelProgGroup::keepPart);

    // The part headings over the grid, each a jump to its part.
    auto *headings = new QHBoxLayout;
    const QList<int> starts = partStarts();
    for (int part = 0; part < starts.size(); ++part) {
        // The link target is the start column itself, so "Behavior A" carries the target 12.
        // linkActivated hands back that text, which toInt() turns into the column to show. QLabel
        // emits the signal as long as opening external links is left off, its default.
        auto *heading = new QLabel(
            QStringLiteral("<a href=\"%1\">%2</a>").arg(starts.at(part)).arg(partHeadings().at(part)), this);
        heading->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(heading, &QLabel::linkActivated, this,
            [this](const QString &link) { showFromColumn(link.toInt()); });
        headings->addWidget(heading);
    }
    headings->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(headings);
    layout->addWidget(m_grid);
}

void KorvelProgGroup::keepPart()
{
    // After the re-sort the part holding the current cell shows from its first column.
    const int current = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
    // Column 14 passes the tests for 0 and 12 but not for 19, so the view goes to 12. With no
    // current cell the column counts as 0 and the general part is shown.
    int start = 0;
    for (int s : partStarts()) {
        if (current >= s)
            start = s;
    }
    showFromColumn(start);
}

// Scrolls sideways so that the given logical column comes first in view, without moving the
// current cell. The scroll bar limits the value to its range, so a part near the right end may
// stop short of the left edge when the grid is wide.
void KorvelProgGroup::showFromColumn(int column)
{
    QScrollBar *bar = m_grid->horizontalScrollBar();
    // Per item, the bar counts columns, so the visual index is the value to set. Per pixel,
    // columnViewportPosition() is measured from the visible edge and has to be added to the
    // present value: with the bar at 300 and the column at 120, the new value is 420. A column
    // already scrolled out to the left has a negative position and moves the bar back.
    if (m_grid->horizontalScrollMode() == QAbstractItemView::ScrollPerItem)
        bar->setValue(m_grid->horizontalHeader()->visualIndex(column));
    else
        bar->setValue(bar->value() + m_grid->columnViewportPosition(column));
}

void KorvelProgGroup::dataSourceChanged()
{
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_model->setRecordSet(source ? source->ProgrammableGroup() : nullptr);
}
