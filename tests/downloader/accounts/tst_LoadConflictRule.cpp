#include "downloader/accounts/LoadConflictRule.h"

#include <QTest>

using LoadConflictRule::Direction;

Q_DECLARE_METATYPE(LoadConflictRule::Direction)

// Which way each category moves in a call: every transfer mode, panel
// request and load-conflict preference.
class tst_LoadConflictRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoryDirection_data();
    void categoryDirection();
};

void tst_LoadConflictRule::categoryDirection_data()
{
    QTest::addColumn<int>("mode"); // 0 upload, 1 download, 2 don't transfer
    QTest::addColumn<int>("request"); // 0 none, 1 panel asks for a download, 2 for an upload
    QTest::addColumn<int>("preference"); // 0 abort load, 1 downloader override, 2 panel override
    QTest::addColumn<Direction>("expected");
    const Direction U = Direction::Upload;
    const Direction D = Direction::Download;
    const Direction N = Direction::None;
    struct Row {
        int mode, request, preference;
        Direction expected;
    };
    const Row rows[] = {
        // Abort load: a request against the job's direction stops that category.
        { 0, 0, 0, U },
        { 1, 0, 0, D },
        { 2, 0, 0, N },
        { 0, 1, 0, N },
        { 1, 1, 0, D },
        { 2, 1, 0, N },
        { 0, 2, 0, U },
        { 1, 2, 0, N },
        { 2, 2, 0, N },
        // Downloader override: the job alone decides.
        { 0, 0, 1, U },
        { 1, 0, 1, D },
        { 2, 0, 1, N },
        { 0, 1, 1, U },
        { 1, 1, 1, D },
        { 2, 1, 1, N },
        { 0, 2, 1, U },
        { 1, 2, 1, D },
        { 2, 2, 1, N },
        // Panel override: a request moves every category its way.
        { 0, 0, 2, U },
        { 1, 0, 2, D },
        { 2, 0, 2, N },
        { 0, 1, 2, D },
        { 1, 1, 2, D },
        { 2, 1, 2, D },
        { 0, 2, 2, U },
        { 1, 2, 2, U },
        { 2, 2, 2, U },
    };
    for (const Row &row : rows)
        QTest::addRow("mode %d request %d preference %d", row.mode, row.request, row.preference)
            << row.mode << row.request << row.preference << row.expected;
}

void tst_LoadConflictRule::categoryDirection()
{
    QFETCH(int, mode);
    QFETCH(int, request);
    QFETCH(int, preference);
    QFETCH(Direction, expected);
    QCOMPARE(LoadConflictRule::categoryDirection(mode, request, preference), expected);
}

QTEST_APPLESS_MAIN(tst_LoadConflictRule)
#include "tst_LoadConflictRule.moc"
