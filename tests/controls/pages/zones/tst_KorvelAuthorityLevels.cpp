/*
 * Runs the authority levels page against a real test database and checks both what the grid shows
 * and what ends up stored. init() builds a new home, database, account, data source and host
 * widget before each test, and cleanup() takes them down in reverse, so no test sees another's
 * edits. A change travels from the grid model to the record set, which isValid() completes, and
 * from there to the table, which the data source's Update() writes. The tests look at these stages
 * separately, so a failure tells where a change was lost.
 */
#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/frmValidating.h"
#include "controls/pages/zones/KorvelAuthorityLevels.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

namespace
{
// Text, not a number: read as an integer it would become 1234 and lose its leading zeros. The
// fixture and the data source must be given the same value, or the page would look for another
// account's rows.
const QString Number = QStringLiteral("00001234");

// Records the validating windows that are shown, with their data name.
class ShownForms : public QObject
{
public:
    // The filter sits on the application object, so it sees the events of widgets the test has no
    // pointer to, such as a window the page creates and closes within one call.
    ShownForms() { qApp->installEventFilter(this); }
    ~ShownForms() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The name is taken at the show event because the window may be gone by the time the test
        // can look for it. Other widgets give a null cast and are skipped.
        if (event->type() == QEvent::Show) {
            if (auto *form = qobject_cast<frmValidating *>(watched))
                names << form->validateName();
        }
        // False lets the event go on to the window, so watching does not change how it behaves.
        return false;
    }
};
} // namespace

// The authority levels page over a real account's rows.
class tst_KorvelAuthorityLevels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void showsTheAccountsLevels();
    void keysAreLockedAndCommentsShort();
    void tickedBoxIsSavedWhenLeavingAtOnce();
    void headerClicksToggleTheSort();
    void detachedAroundASave();

private:
    int columnOf(const QString &caption) const;

    // Declared in the order init() builds them. Members are destroyed in reverse, so even without
    // cleanup() the widgets go before the source they use, and the database before its home.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<KorvelDataSource> m_source;
    std::unique_ptr<QWidget> m_host;
    // Not owned through this pointer: cleanup() leaves it as it is, and init() sets it again
    // before the next test uses it.
    KorvelAuthorityLevels *m_page = nullptr;
};

void tst_KorvelAuthorityLevels::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

// The order matters: the database needs the home, and the account's rows must exist before the
// data source is pointed at them.
void tst_KorvelAuthorityLevels::init()
{
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    AccountFixture::create(m_db->connection(), Number);
    m_source = std::make_unique<KorvelDataSource>();
    m_source->setConnection(m_db->connection());
    m_source->setAccountNumber(Number);

    // The host creates the page by its ProgID inside the tab, then sets the data source.
    m_host = std::make_unique<QWidget>();
    QObject *created = ObjectRegistry::instance().create(
        QStringLiteral("KorvelActiveX.KorvelAuthorityLevels"), m_host.get());
    // The registry returns a plain QObject. A wrong or unknown class gives null here, and QVERIFY
    // then leaves init() before the pointer is used.
    m_page = qobject_cast<KorvelAuthorityLevels *>(created);
    QVERIFY(m_page);
    m_page->setProperty("dataSource", QVariant::fromValue<QObject *>(m_source.get()));
    m_page->resize(900, 400);
}

void tst_KorvelAuthorityLevels::cleanup()
{
    m_host.reset();
    m_source.reset();
    m_db.reset();
    m_home.reset();
}

// Finds a column by its exact header text, so the tests don't depend on column positions. Gives -1
// when no header matches.
int tst_KorvelAuthorityLevels::columnOf(const QString &caption) const
{
    const RecordSetModel *model = m_page->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

void tst_KorvelAuthorityLevels::showsTheAccountsLevels()
{
    const RecordSetModel *model = m_page->model();
    // The expected count comes from the fixture, so adding levels there does not break this test.
    QCOMPARE(model->rowCount(), AccountFixture::rowCount(QStringLiteral("tblAuthorityLevels")));
    QStringList captions;
    for (int c = 0; c < model->columnCount(); ++c)
        captions << model->headerData(c, Qt::Horizontal).toString();
    // The whole list is compared at once: a missing, additional or moved column fails, not just a
    // wrong caption.
    QCOMPARE(captions,
        (QStringList { "Part. #", "Level", "Level 1 arming", "Level 2 arming", "Level 3 arming",
            "Level 4 arming", "Level 5 arming", "Remote access", "Standard zone bypass",
            "Critical zone bypass", "Zone test", "Phone test", "Schedule menu access", "Comments" }));
    // In the data group's order: partition, then level.
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("1"));
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("1"));
    QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("2"));
    QCOMPARE(model->keyColumn(), QStringLiteral("PartitionNumber"));
    // "Part. #" and "Level" are the fixed left part.
    QCOMPARE(m_page->grid()->frozenColumnCount(), 2);
}

void tst_KorvelAuthorityLevels::keysAreLockedAndCommentsShort()
{
    RecordSetModel *model = m_page->model();
    // The lock is checked twice, since the flags only keep the view from opening an editor, while
    // setData() can be called directly and has to refuse by itself.
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!model->setData(model->index(0, 0), 5));
    QVERIFY(model->flags(model->index(0, columnOf("Remote access"))) & Qt::ItemIsUserCheckable);

    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    const QModelIndex notes = model->index(0, columnOf("Comments"));
    m_page->grid()->setCurrentIndex(notes);
    m_page->grid()->edit(notes);
    // Qt views create the open editor as a child of the viewport, so it can be found there by its
    // type.
    auto *editor = m_page->grid()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // 60 characters are typed and 50 stay: the limit works during typing, not as a refusal
    // afterwards.
    QTest::keyClicks(editor, QString(60, QLatin1Char('c')));
    QCOMPARE(editor->text().size(), 50);
    // The editor is still open here. isValid() has to close it and carry its text into the record
    // set, where the "Comments" column is the field Notes.
    QVERIFY(m_page->isValid());
    QCOMPARE(m_source->ProgrammableAuthorityLevel()->value(QStringLiteral("Notes")).toString(),
        QString(50, QLatin1Char('c')));
}

void tst_KorvelAuthorityLevels::tickedBoxIsSavedWhenLeavingAtOnce()
{
    RecordSet *levels = m_source->ProgrammableAuthorityLevel();
    RecordSetModel *model = m_page->model();
    const int remote = columnOf("Remote access");
    const int row = 3;
    m_page->grid()->setCurrentIndex(model->index(row, remote));
    // Moving the grid's current cell also moves the record set, so the value() calls below read
    // row 3 and not the first row.
    QCOMPARE(levels->absolutePosition(), row);
    // The old value is read rather than assumed, so the test turns the box over whichever way the
    // fixture has it.
    const bool before = levels->value(QStringLiteral("RemoteAccess")).toBool();
    const QVariant partition = levels->value(QStringLiteral("PartitionNumber"));
    const QVariant level = levels->value(QStringLiteral("AuthorityLevel"));

    // The operator ticks the box and switches tabs at once.
    QVERIFY(
        model->setData(model->index(row, remote), before ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    // The tick was accepted but is still pending: the record keeps the old value until the page is
    // asked whether it can be left.
    QCOMPARE(levels->value(QStringLiteral("RemoteAccess")).toBool(), before);
    // Created after the tick, so just the windows shown during isValid() are recorded.
    ShownForms forms;
    QVERIFY(m_page->isValid());
    QCOMPARE(forms.names, QStringList { QStringLiteral("Authority Level") });
    // The validating window must not stay on screen; it may be deleted or merely hidden.
    QVERIFY(m_page->findChildren<frmValidating *>().isEmpty()
        || !m_page->findChild<frmValidating *>()->isVisible());
    QCOMPARE(levels->value(QStringLiteral("RemoteAccess")).toBool(), !before);

    m_source->Update();
    // Read by SQL from the table, past the record set, with account, partition and level picking
    // out the one row that was edited.
    const QVariant stored = m_db->connection().scalar(
        QStringLiteral("SELECT \"RemoteAccess\" FROM \"tblAuthorityLevels\" WHERE \"AccountId\" = ?"
                       " AND \"PartitionNumber\" = ? AND \"AuthorityLevel\" = ?"),
        { m_source->accountId(), partition, level });
    // Compared with zero because a stored Yes is -1, not 1.
    QCOMPARE(stored.toInt() != 0, !before);
}

void tst_KorvelAuthorityLevels::headerClicksToggleTheSort()
{
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    RecordSet *levels = m_source->ProgrammableAuthorityLevel();
    QHeaderView *header = m_page->grid()->horizontalHeader();
    const int zoneTest = columnOf("Zone test");
    // A mouse click needs the section inside the visible header, and the column lies far to the
    // right.
    m_page->grid()->scrollTo(m_page->model()->index(0, zoneTest));
    // The position is worked out anew for each click, as sorting may scroll the grid; 5 pixels in
    // from the left edge is still inside the section.
    const auto click = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(zoneTest) + 5, header->height() / 2));
    };
    // The third click goes back to ascending: the header switches between two states and has no
    // unsorted one.
    const QStringList expected = { QStringLiteral("SensorTest ASC"), QStringLiteral("SensorTest DESC"),
        QStringLiteral("SensorTest ASC") };
    for (const QString &sort : expected) {
        click();
        QCOMPARE(levels->sort(), sort);
    }
    // The rows follow the sort: ascending, the first row holds the lowest stored value (Yes is -1).
    const RecordSetModel *model = m_page->model();
    const int last = model->rowCount() - 1;
    // Strictly less, so the fixture must hold both values in this column; otherwise the order
    // would prove nothing.
    QVERIFY(model->index(0, zoneTest).data(RecordSetModel::StoredValueRole).toInt()
        < model->index(last, zoneTest).data(RecordSetModel::StoredValueRole).toInt());
}

// The entry is made without isValid() and the grids are detached at once. It must still reach the
// table, and the same number of rows must come back after attaching.
void tst_KorvelAuthorityLevels::detachedAroundASave()
{
    RecordSetModel *model = m_page->model();
    const int rows = model->rowCount();
    QVERIFY(model->setData(model->index(0, columnOf("Comments")), QStringLiteral("before the save")));
    m_page->detachGrids();
    QCOMPARE(model->rowCount(), 0);
    m_source->Update();
    m_page->attachGrids();
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(
        model->data(model->index(0, columnOf("Comments"))).toString(), QStringLiteral("before the save"));
    // Counts over the whole table, so 1 also shows that the text was written to a single row.
    QCOMPARE(m_db->connection()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblAuthorityLevels\" WHERE \"Notes\" = ?"),
                     { QStringLiteral("before the save") })
                 .toInt(),
        1);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// it; without it the meta-object code would not be linked.
QTEST_MAIN(tst_KorvelAuthorityLevels)
#include "tst_KorvelAuthorityLevels.moc"
