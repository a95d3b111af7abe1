/*
 * Hosts one account's programming pages in a window of nested tab strips. A tab change goes from
 * the strip to onStripChanging, which validates and hides the current page, and on through
 * showStripTab to showPage, which creates the page on first use and runs its table steps. The
 * pages share one data source and one binding collection per data member, and unload takes these
 * down in a fixed order. Customer and view mode have to be set before load, and load has to run
 * before a page is shown. Closing passes through askToClose, which may save by way of
 * applyChanges.
 */
#include "frmKorvelAccountEdit.h"

#include "PageStrip.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/Operator.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/ProgrammingPage.h"
#include "downloader/accounts/Customer.h"
#include "frmEditDisposition.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/ChildWindow.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StandardIcons.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEditor, "korvel.editor")

namespace
{

const QString MainStrip = QStringLiteral("tabMain");
const QString DataSourceProgId = QStringLiteral("KorvelActiveX.KorvelDataSource");

// The System column a limit of a page is read from.
QString limitColumn(const QString &limit)
{
    // Names match without regard to case. Any limit other than these two throws, so a page is not
    // fed a made-up count.
    if (limit.compare(QLatin1String("SensorMax"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SensorCount");
    if (limit.compare(QLatin1String("PartitionMax"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("PartitionCount");
    throw std::invalid_argument(QStringLiteral("no System column for the limit %1").arg(limit).toStdString());
}

// Turns a failed write by name into an exception, so that the step list stops at the first value a
// page does not take.
void setOrThrow(QObject *page, const QString &name, const QVariant &value)
{
    QString error;
    if (!EditorPageTable::setByName(page, name, value, &error))
        throw std::runtime_error(error.toStdString());
}

// Searches the page table for the entry at a strip and tab; nullptr means that no page is listed
// there.
const EditorPage *entryAt(const QString &strip, int tab)
{
    for (const EditorPage &p : EditorPageTable::pages()) {
        if (p.tab == tab && p.strip.compare(strip, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace

frmKorvelAccountEdit::frmKorvelAccountEdit(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmKorvelAccountEdit"));
    // A caption's position is its tab number, here and in the page table: "Partitions" is 1,
    // "Outputs" 9 and "Schedules" 10. Inserting or moving a caption shifts the sub-strip numbers
    // below, the table's tabs and the lookup of strip 9 in load().
    const QStringList mainTabs { QStringLiteral("Customer"), QStringLiteral("Partitions"),
        QStringLiteral("Codes"), QStringLiteral("Phones"), QStringLiteral("Phone Access"),
        QStringLiteral("Accessories"), QStringLiteral("Zones"), QStringLiteral("Programmable Groups"),
        QStringLiteral("Inputs/Outputs"), QStringLiteral("Outputs"), QStringLiteral("Schedules"),
        QStringLiteral("Alarms"), QStringLiteral("Event Mask"), QStringLiteral("System"),
        QStringLiteral("History") };
    m_main = new PageStrip(MainStrip, mainTabs, this);
    m_strips.insert(MainStrip.toLower(), m_main);
    const struct {
        int tab;
        const char *name;
        QStringList captions;
    } subStrips[] = {
        { 1, "tabPartition",
            { QStringLiteral("General"), QStringLiteral("Alarms"), QStringLiteral("Outputs/X-10"),
                QStringLiteral("Reporting"), QStringLiteral("Arming"), QStringLiteral("Keyfob/Touchpad") } },
        { 2, "tabCodes", { QStringLiteral("Access Codes"), QStringLiteral("Authority Levels") } },
        { 9, "tabProgrammableOutput",
            { QStringLiteral("Programmable Outputs"), QStringLiteral("Fixed Outputs"),
                QStringLiteral("LEDs") } },
        { 10, "tabSchedule", { QStringLiteral("Schedules"), QStringLiteral("Holidays") } },
    };
    for (const auto &s : subStrips) {
        QWidget *holder = m_main->holder(s.tab);
        auto *sub = new PageStrip(QString::fromLatin1(s.name), s.captions, holder);
        // The sub-strip takes the place in the holder where a page would otherwise stand.
        holder->layout()->addWidget(sub);
        m_strips.insert(sub->objectName().toLower(), sub);
        m_subStrips.insert(s.tab, sub);
    }
    // A tab whose page class is not there stays hidden; so does the
    // programmable groups tab, and a sub-strip without any page.
    for (const EditorPage &p : EditorPageTable::pages()) {
        // Table entries that name a strip this window does not have are passed over.
        if (PageStrip *s = strip(p.strip))
            s->setTabVisible(p.tab, !p.tabHidden && EditorPageTable::isAvailable(p));
    }
    // Runs after the whole table is applied, as only then is it known which sub-tabs remain. A
    // main tab hidden here is in turn taken into account when the main strip settles below.
    for (auto it = m_subStrips.cbegin(); it != m_subStrips.cend(); ++it) {
        it.value()->settleOnVisibleTab();
        if (!it.value()->hasVisibleTab())
            m_main->setTabVisible(it.key(), false);
    }
    m_main->settleOnVisibleTab();
    // The strips are connected last, so nothing they do while being set up reaches
    // onStripChanging, which would show pages that need the data source made in load().
    for (PageStrip *s : std::as_const(m_strips))
        connect(s, &PageStrip::tabChanging, this,
            [this, s](int index, int previous) { onStripChanging(s, index, previous); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_main);
}

frmKorvelAccountEdit::~frmKorvelAccountEdit()
{
    // Takes things down explicitly, before the QWidget destructor would delete the remaining
    // children in its own order.
    unload();
}

frmKorvelAccountEdit *frmKorvelAccountEdit::open(
    QMdiArea *workspace, EditorRequest request, std::shared_ptr<Operator> currentOperator)
{
    auto *editor = new frmKorvelAccountEdit;
    // From here on the editor owns the customer, so deleting the editor, on the failure path too,
    // also releases the account.
    editor->setCustomer(std::move(request.customer));
    editor->setCurrentOperator(std::move(currentOperator));
    editor->setPanelRev(request.panelRevision);
    editor->setPanelType(request.panelType);
    editor->setViewOnly(request.viewOnly);
    QMdiSubWindow *window = workspace->addSubWindow(editor);
    // Closing has to destroy the window and not just hide it, because the customer is released in
    // the editor's destructor.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The title bar's picture is made once per program, not once per editor.
    window->setWindowIcon(StandardIcons::icon(QStyle::SP_TitleBarMenuButton));
    // Ctrl+F4 closes the editor on every desktop: the child window's own
    // close command takes the desktop's close keys, which on X are Ctrl+W
    // alone. Where they hold Ctrl+F4 already, a second owner would make the
    // key ambiguous and close nothing.
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(ctrlF4)) {
        auto *close = new QAction(window);
        close->setShortcut(ctrlF4);
        close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(close, &QAction::triggered, window, &QMdiSubWindow::close);
        window->addAction(close);
    }
    try {
        // Needs the sub-window as parent already, since load() sets that frame's geometry. When it
        // returns false instead of throwing, the editor is still shown and returned, with its
        // closing already requested.
        editor->load();
    } catch (...) {
        // The data source could not even be created: the opener reports it,
        // and the account goes back unlocked with the window.
        delete window;
        throw;
    }
    window->showMaximized();
    return editor;
}

void frmKorvelAccountEdit::setCustomer(std::unique_ptr<Customer> customer)
{
    // The refused customer is destroyed with the parameter on return, while the one already held
    // stays.
    if (m_loaded) {
        General::showError(
            DlError::EditorPropertyReadOnly.arg(QLatin1String("Customer")), MessageBoxService::Exclamation);
        return;
    }
    m_customer = std::move(customer);
}

void frmKorvelAccountEdit::setViewOnly(bool viewOnly)
{
    if (m_loaded) {
        General::showError(
            DlError::EditorPropertyReadOnly.arg(QLatin1String("ViewOnly")), MessageBoxService::Exclamation);
        return;
    }
    m_viewOnly = viewOnly;
}

QString frmKorvelAccountEdit::busyMessage() const
{
    return isBusy() ? QStringLiteral("panel data is being edited") : QStringLiteral("error - not busy");
}

QTabBar *frmKorvelAccountEdit::tabMain() const
{
    return m_main->tabBar();
}

PageStrip *frmKorvelAccountEdit::strip(const QString &name) const
{
    // An unknown name gives nullptr, which callers have to test for.
    return m_strips.value(name.toLower());
}

ProgrammingPage *frmKorvelAccountEdit::page(const QString &key) const
{
    // The map holds QPointers, so a page that was deleted elsewhere also comes back as nullptr.
    return m_pages.value(key.toLower());
}

BindingCollection *frmKorvelAccountEdit::bindings(const QString &member) const
{
    return m_collections.value(member.toLower());
}

// --- loading ------------------------------------------------------------

bool frmKorvelAccountEdit::load()
{
    // 12000 x 7800 twips at 15 twips a pixel: the size of the window when it
    // is restored. In the workspace that is the frame's size (the editor
    // itself fills the frame), at the workspace's top left and within it, so
    // that a restored editor is never partly out of sight.
    const QSize restored(12000 / 15, 7800 / 15);
    // The restored size comes to 800 x 520 pixels. In a viewport of 640 x 600 it is cut to 640 x
    // 520, as boundedTo takes the smaller value of each dimension.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        const QMdiArea *workspace = frame->mdiArea();
        frame->setGeometry(
            QRect(QPoint(0, 0), workspace ? restored.boundedTo(workspace->viewport()->size()) : restored));
    } else {
        resize(restored);
    }
    // Set before anything can fail, so customer and view mode are fixed from here on whatever the
    // outcome.
    m_loaded = true;
    QObject *created = ObjectRegistry::instance().create(DataSourceProgId, this);
    m_source = qobject_cast<KorvelDataSource *>(created);
    // The cast gives nullptr both when nothing was created and when the object is of another type;
    // deleting a null pointer does nothing. The throw stands outside the try block below, so it
    // reaches the caller instead of being shown here.
    if (!m_source) {
        delete created;
        throw KorvelError(
            DlError::DataSourceLoad, QStringLiteral("%1 is not registered.").arg(DataSourceProgId));
    }
    try {
        // The account and its connection have to be in the source before the first page is shown,
        // because the page's steps may already read rows from it.
        if (m_customer) {
            m_source->setAccountNumber(m_customer->accountNumber());
            m_source->setConnection(m_customer->connection());
        }
        // Called directly, as the bar already stands on this tab and so reports no change.
        showStripTab(m_main, m_main->tab());
    } catch (const std::exception &error) {
        General::showError(DlError::DataSourceLoad, KorvelError::from(error).text());
        // Lets askToClose() agree at once, so the requested close is not met with the question
        // about changes.
        m_loadFailed = true;
        ChildWindow::closeLater(this);
        return false;
    }
    QString caption = QStringLiteral("Account # ") + m_source->accountNumber();
    if (m_viewOnly)
        caption += QStringLiteral(" View Mode.");
    setWindowTitle(caption);
    // Hides "LEDs", tab 2 of the outputs sub-strip, for revisions 1 to 5. The default revision 0
    // and those from 6 up keep it, so the revision has to be set before load().
    if (m_panelRev >= 1 && m_panelRev <= 5)
        m_subStrips.value(9)->setTabVisible(2, false);
    return true;
}

// --- tabs and pages -----------------------------------------------------

void frmKorvelAccountEdit::onStripChanging(PageStrip *strip, int index, int previous)
{
    // The bar has already moved when this is called. Each refusal has to put it back, or it would
    // name a tab other than the one the stack shows.
    if (m_corrupted) {
        strip->setTab(previous);
        return;
    }
    try {
        if (m_currentPage) {
            // The page is still shown and keeps the focus while it decides:
            // a refused entry stays where the operator typed it.
            if (!m_currentPage->isValid()) {
                strip->setTab(previous);
                return;
            }
            // Cleared before the next page is shown, so that a tab without a page, or a failure on
            // the way, leaves no current page instead of a hidden one.
            m_currentPage->hide();
            m_currentPage = nullptr;
        }
        showStripTab(strip, index);
    } catch (const std::exception &error) {
        qCWarning(lcEditor) << "changing tabs failed:" << error.what();
        General::showError(DlError::TabChange, MessageBoxService::Exclamation);
        // From now on each tab change is put back, and closing no longer asks or saves.
        m_corrupted = true;
    }
}

void frmKorvelAccountEdit::showStripTab(PageStrip *strip, int index)
{
    // The stack moves first, then a main tab with a sub-strip goes one level deeper. Main tab 2,
    // for example, shows the holder of tabCodes, and the second call looks up the page at that
    // strip's own tab, say 0. A sub-strip is never m_main, so the descent ends there.
    strip->showTab(index);
    if (strip == m_main) {
        if (PageStrip *sub = m_subStrips.value(index)) {
            showStripTab(sub, sub->tab());
            return;
        }
    }
    const EditorPage *entry = entryAt(strip->objectName(), index);
    if (!entry || !EditorPageTable::isAvailable(*entry))
        return; // a tab without a page shows nothing
    // Assigned only once showPage() has returned, so a page whose steps threw does not become the
    // current one.
    m_currentPage = showPage(entry->key);
}

ProgrammingPage *frmKorvelAccountEdit::showPage(const QString &key)
{
    const EditorPage *entry = EditorPageTable::page(key);
    if (!entry)
        throw std::invalid_argument(QStringLiteral("no page is kept under %1").arg(key).toStdString());
    // On a first showing the creation steps run inside createPage(), followed by the steps of
    // every showing; later only the latter run. Both come before the page is made visible here, so
    // it normally appears already fed.
    ProgrammingPage *shown = page(key);
    if (!shown)
        shown = createPage(*entry);
    runSteps(shown, entry->atShow);
    shown->setVisible(true);
    return shown;
}

ProgrammingPage *frmKorvelAccountEdit::createPage(const EditorPage &entry)
{
    PageStrip *container = strip(entry.strip);
    QWidget *holder = container ? container->holder(entry.tab) : nullptr;
    // Covers an unknown strip as well as a tab number outside the strip, for which holder() gives
    // nullptr.
    if (!holder)
        throw std::invalid_argument(
            QStringLiteral("no tab %1 on %2").arg(entry.tab).arg(entry.strip).toStdString());
    QObject *created = ObjectRegistry::instance().create(entry.progId, holder);
    auto *page = qobject_cast<ProgrammingPage *>(created);
    // Handles a class that could not be created and an object that is not a ProgrammingPage alike.
    if (!page) {
        delete created;
        throw std::runtime_error(QStringLiteral("%1 cannot be created").arg(entry.progId).toStdString());
    }
    page->setObjectName(entry.key);
    // An explicitly hidden widget stays hidden when its parent is shown, so the page does not
    // appear with its holder before it has been fed.
    page->hide();
    holder->layout()->addWidget(page);
    // A page once created stays, even when feeding it fails halfway.
    m_pages.insert(entry.key.toLower(), page);
    // The partition has to lie within 0 to 255, as the cast keeps only the low eight bits.
    connect(page, &ProgrammingPage::partitionChange, this, [this](int partition) {
        if (m_source)
            m_source->SelectPartition(quint8(partition));
    });
    runSteps(page, entry.atCreation);
    return page;
}

// Carries out the steps strictly in list order. The first one that throws ends the run and leaves
// the earlier ones in effect.
void frmKorvelAccountEdit::runSteps(ProgrammingPage *page, const QList<EditorPageStep> &steps)
{
    for (const EditorPageStep &step : steps) {
        switch (step.kind) {
        case EditorPageStep::Kind::Limits:
            // Read once, at creation, from the System row.
            for (const QString &limit : step.names) {
                RecordSet *system = m_source->System();
                // The property named by the limit gets the count as a 16-bit value: with a
                // SensorCount of 64, SensorMax becomes 64.
                setOrThrow(page, limit, qint16(system->value(limitColumn(limit)).toInt()));
            }
            break;
        case EditorPageStep::Kind::AuthorityFlags:
            // Without an operator both properties keep the values the page gave them. The names
            // count by position: the first takes the dealer authority, the second the downloader
            // authority.
            if (m_operator) {
                setOrThrow(page, step.names.value(0), m_operator->hasAuthority(Operator::DealerAccessCode));
                setOrThrow(
                    page, step.names.value(1), m_operator->hasAuthority(Operator::DownloaderAccessCode));
            }
            break;
        case EditorPageStep::Kind::Bindings: {
            BindingCollection *members[3] = {};
            const QString names[3]
                = { QStringLiteral("Customer"), QStringLiteral("Partition"), QStringLiteral("System") };
            // Collections come into being in the order the page needs them.
            for (const QString &member : step.names) {
                // The slot follows from the fixed names and not from the step's order, while
                // creation follows the step. A step listing System and then Customer creates
                // System first, yet passes Customer, nullptr, System to bindPage().
                for (int i = 0; i < 3; ++i) {
                    if (member.compare(names[i], Qt::CaseInsensitive) == 0)
                        members[i] = collection(names[i]);
                }
            }
            page->bindPage(members[0], members[1], members[2], m_panelRev);
            break;
        }
        case EditorPageStep::Kind::DataSource:
            // Wrapped as a plain QObject pointer, so the variant does not carry the concrete data
            // source type.
            setOrThrow(page, QStringLiteral("DataSource"), QVariant::fromValue<QObject *>(m_source));
            break;
        case EditorPageStep::Kind::Visible:
            page->setVisible(true);
            break;
        case EditorPageStep::Kind::PanelRev:
            setOrThrow(page, QStringLiteral("PanelRev"), m_panelRev);
            break;
        }
    }
}

BindingCollection *frmKorvelAccountEdit::collection(const QString &member)
{
    // Pages bound to the same member share one collection, made on first request. The reference
    // points into the hash, so nothing may insert into m_collections before c is assigned. A
    // failed attempt leaves a null entry, which the next call tries to fill again.
    BindingCollection *&c = m_collections[member.toLower()];
    if (!c) {
        RecordSet *rows = m_source->dataMember(member);
        if (!rows)
            throw std::runtime_error(
                QStringLiteral("the data source has no member %1").arg(member).toStdString());
        c = new BindingCollection(this);
        c->setObjectName(member + QStringLiteral("Bindings"));
        c->setRecordSet(rows);
    }
    return c;
}

// --- saving and closing -------------------------------------------------

int frmKorvelAccountEdit::applyChanges()
{
    if (m_viewOnly) {
        General::showError(DlError::ViewModeApply, MessageBoxService::Critical);
        return Saved;
    }
    // Works on a list of the pages still alive, so exactly those detached are attached again after
    // the save.
    QList<ProgrammingPage *> pages;
    for (const QPointer<ProgrammingPage> &p : std::as_const(m_pages)) {
        if (p)
            pages << p;
    }
    // Grids let go of their record sets while the save re-reads them.
    for (ProgrammingPage *p : pages)
        p->detachGrids();
    // The error is kept instead of being reported in the handler, so that the grids are attached
    // again on both paths before a message box opens.
    std::optional<KorvelError> failure;
    try {
        m_source->Update();
    } catch (const std::exception &error) {
        failure = KorvelError::from(error);
    }
    for (ProgrammingPage *p : pages)
        p->attachGrids();
    if (!failure)
        return Saved;
    qCWarning(lcEditor) << "saving account" << m_source->accountNumber() << "failed:" << failure->text();
    if (failure->code() == KorvelDataSource::RecordsLockedCode) {
        // The data source has put its record sets back: the edits are still there.
        General::showError(DlError::DatabaseInUse);
        return DatabaseInUse;
    }
    // Any other failure shows the error's own code and text, and the caller learns only that the
    // save failed.
    General::showErrorCode(failure->code(), failure->text(),
        int(MessageBoxService::OkCancel) | int(MessageBoxService::Exclamation));
    return SaveFailed;
}

void frmKorvelAccountEdit::closeEvent(QCloseEvent *event)
{
    if (askToClose())
        event->accept();
    else
        event->ignore();
}

bool frmKorvelAccountEdit::askToClose()
{
    // A view-only editor has no changes to ask about. After a failed load or a failed tab change
    // the window closes without a question.
    if (m_loadFailed || m_corrupted || m_viewOnly || m_handlingClose)
        return true;
    m_handlingClose = true;
    if (!m_currentPage) {
        General::showError(DlError::EditorInternal);
        return true;
    }
    // The inner block destroys the dialog before a save starts, so it is gone when a save's error
    // message appears.
    int disposition = frmEditDisposition::ExitWithoutSaving;
    {
        frmEditDisposition dialog(this);
        dialog.exec();
        disposition = dialog.editDisposition();
    }
    bool close = false;
    switch (disposition) {
    case frmEditDisposition::ExitWithoutSaving:
        close = true;
        break;
    case frmEditDisposition::ContinueWithoutSaving:
        break;
    case frmEditDisposition::SaveAndExit:
    case frmEditDisposition::SaveAndContinue: {
        // An invalid page cancels either kind of save, and the window stays open on that page for
        // correction.
        if (!m_currentPage->isValid()) {
            m_currentPage->setVisible(true);
            break;
        }
        ProgrammingPage *shown = m_currentPage;
        // The page is hidden and the main tabs are disabled while the save runs, so the operator
        // can neither type into the page nor change the main tab under it.
        shown->hide();
        tabMain()->setEnabled(false);
        const int result = applyChanges();
        // A failed save never closes the window: its edits would be lost.
        close = disposition == frmEditDisposition::SaveAndExit && result == Saved;
        // Reached by SaveAndContinue in every case and by SaveAndExit after a failure. SaveAndExit
        // with DatabaseInUse, for instance, gives the page and the tabs back with the window still
        // open.
        if (!close) {
            tabMain()->setEnabled(true);
            shown->setVisible(true);
        }
        break;
    }
    default:
        break;
    }
    // Without this reset the next close would skip the question.
    m_handlingClose = false;
    return close;
}

void frmKorvelAccountEdit::unload()
{
    m_loaded = false;
    m_currentPage = nullptr;
    // Bindings first, so that no page writes into rows that are going.
    for (BindingCollection *c : std::as_const(m_collections))
        delete c;
    m_collections.clear();
    // deleteing through the QPointer leaves its entry null, and a page that is already gone is a
    // harmless null delete.
    for (const QPointer<ProgrammingPage> &p : std::as_const(m_pages))
        delete p.data();
    m_pages.clear();
    // Goes after the pages, which may hold a pointer to it from their DataSource step, and before
    // the customer, whose connection it was given.
    delete m_source;
    m_source = nullptr;
    if (m_customer) {
        // This runs from the destructor, where an escaping exception would end the program. A
        // failed release is therefore shown, and the customer is dropped all the same.
        try {
            m_customer->release();
        } catch (const std::exception &error) {
            General::showError(KorvelError::from(error));
        }
        m_customer.reset();
    }
    m_operator.reset();
}
