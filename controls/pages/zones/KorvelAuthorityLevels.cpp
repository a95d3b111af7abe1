/*
 * Sets up a page with one grid over a single table and swaps the rows under it when the data
 * source changes. The constructor does the column work once, with no rows present: the model gets
 * its key column and goes into the grid before addGrid() describes the columns. After that
 * dataSourceChanged() only replaces the model's record set, so captions, locks and column order
 * survive a change of source.
 */
#include "KorvelAuthorityLevels.h"

#include "controls/datasource/KorvelDataSource.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"

#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelAuthorityLevels);

KorvelAuthorityLevels::KorvelAuthorityLevels(QWidget *parent)
    : ProgrammingPage(parent)
    , m_grid(new RecordSetGridView(this))
    , m_model(new PageRowModel(this))
{
    Validation steps;
    steps.title = QStringLiteral("Authority Level");
    steps.checkFocusedField = false;
    steps.runEvents = false;
    steps.moveFocus = false;
    steps.runEventsAgain = false;
    setValidation(steps);

    const QString table = QStringLiteral("tblAuthorityLevels");
    // Shortens the columns that need nothing but a caption and a field name. It holds table by
    // reference, so it may be called only while the constructor runs and must not be kept in a
    // callback.
    const auto tick = [&table](const char *caption, const char *column) {
        return PageField::grid(table, QString::fromLatin1(column)).label(QString::fromLatin1(caption));
    };
    m_model->setKeyColumn(QStringLiteral("PartitionNumber"));
    m_grid->setObjectName(QStringLiteral("grdAuthority"));
    m_grid->setRecordSetModel(m_model);
    addGrid(m_grid,
        {
            PageField::grid(table, QStringLiteral("PartitionNumber"))
                .label(QStringLiteral("Part. #"))
                .locked(),
            PageField::grid(table, QStringLiteral("AuthorityLevel")).label(QStringLiteral("Level")).locked(),
            tick("Level 1 arming", "Level1Arming"),
            tick("Level 2 arming", "Level2Arming"),
            tick("Level 3 arming", "Level3Arming"),
            tick("Level 4 arming", "Level4Arming"),
            tick("Level 5 arming", "Level5Arming"),
            tick("Remote access", "RemoteAccess"),
            tick("Standard zone bypass", "StandardSensorBypass"),
            tick("Critical zone bypass", "CriticalSensorBypass"),
            tick("Zone test", "SensorTest"),
            tick("Phone test", "PhoneTest"),
            tick("Schedule menu access", "ScheduleMenuAccess"),
            PageField::grid(table, QStringLiteral("Notes")).label(QStringLiteral("Comments")).length(50),
        });
    // "Part. #" and "Level" stay in sight while the functions scroll.
    m_grid->setFrozenColumnCount(2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

void KorvelAuthorityLevels::dataSourceChanged()
{
    // The cast yields null for no source as well as for one of another class. In both cases the
    // model is given a null record set, so it does not go on showing the old source's rows.
    auto *source = qobject_cast<KorvelDataSource *>(dataSource());
    m_model->setRecordSet(source ? source->ProgrammableAuthorityLevel() : nullptr);
}
