#pragma once

#include "EditorPageTable.h"
#include "EditorRequest.h"
#include "controls/pages/ProgrammingPage.h"
#include "downloader/accounts/AccountManagerCommands.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class BindingCollection;
class Customer;
class KorvelDataSource;
class Operator;
class PageStrip;
class QMdiArea;
class QTabBar;

// The account editor: one account's programming on the pages of KorvelV1,
// a main tab strip of 15 tabs with sub-strips on tabs 1 (partitions),
// 2 (codes), 9 (outputs) and 10 (schedules). Pages are created the first
// time their tab is shown (EditorPageTable says where and how), a page must
// be valid before it is left, and closing asks what to do with the changes.
//
// The opener sets customer, currentOperator, panelRev, panelType and
// viewOnly, in this order, then calls load(). The account's lock (taken by
// the opener when editing) is held as long as the window holds its
// Customer, that is until the window is destroyed.
class frmKorvelAccountEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Busy READ isBusy)
    Q_PROPERTY(QString BusyMessage READ busyMessage)
    Q_PROPERTY(bool ViewOnly READ isViewOnly)
    Q_PROPERTY(int PanelRev READ panelRev WRITE setPanelRev)
    Q_PROPERTY(int PanelType READ panelType WRITE setPanelType)

public:
    // What applyChanges() answers.
    enum ApplyResult { Saved = 0, SaveFailed = 1, DatabaseInUse = 2 };
    Q_ENUM(ApplyResult)

    explicit frmKorvelAccountEdit(QWidget *parent = nullptr);
    ~frmKorvelAccountEdit() override;

    // Opens the editor of a request in the workspace, maximized. A failure to
    // create the data source reaches the caller; any later failure of the
    // loading is error 127 and the window closes.
    static frmKorvelAccountEdit *open(
        QMdiArea *workspace, EditorRequest request, std::shared_ptr<Operator> currentOperator);

    Customer *customer() const { return m_customer.get(); }
    // Refused with error 125 once the window is loaded.
    void setCustomer(std::unique_ptr<Customer> customer);
    std::shared_ptr<Operator> currentOperator() const { return m_operator; }
    void setCurrentOperator(std::shared_ptr<Operator> currentOperator)
    {
        m_operator = std::move(currentOperator);
    }
    bool isViewOnly() const { return m_viewOnly; }
    // Refused with error 125 once the window is loaded.
    void setViewOnly(bool viewOnly);
    int panelRev() const { return m_panelRev; }
    void setPanelRev(int revision) { m_panelRev = revision; }
    int panelType() const { return m_panelType; }
    void setPanelType(int type) { m_panelType = type; }

    // An editor open for editing keeps the operator from logging out.
    bool isBusy() const { return !m_viewOnly; }
    QString busyMessage() const;

    // Loads the window: data source, the customer page, the caption. False
    // when it failed (error 127 shown, the window closing).
    bool load();
    bool isLoaded() const { return m_loaded; }
    // A tab change failed: tabs and closing do nothing any more.
    bool isCorrupted() const { return m_corrupted; }

    // Saves the account (ApplyResult).
    int applyChanges();

    KorvelDataSource *dataSource() const { return m_source; }
    QTabBar *tabMain() const;
    PageStrip *mainStrip() const { return m_main; }
    // "tabMain", "tabPartition", "tabCodes", "tabProgrammableOutput" or "tabSchedule".
    PageStrip *strip(const QString &name) const;
    ProgrammingPage *currentPage() const { return m_currentPage; }
    // The page created under key (without regard to case), or nullptr.
    ProgrammingPage *page(const QString &key) const;
    int pageCount() const { return int(m_pages.size()); }
    // The collection of a data member, or nullptr before a page needed it.
    BindingCollection *bindings(const QString &member) const;

    // Shows the page kept under key: creates, places, feeds and binds it
    // the first time (EditorPageTable), repeats its steps of every showing,
    // makes it visible and returns it. Throws on failure.
    ProgrammingPage *showPage(const QString &key);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onStripChanging(PageStrip *strip, int index, int previous);
    void showStripTab(PageStrip *strip, int index);
    ProgrammingPage *createPage(const EditorPage &entry);
    void runSteps(ProgrammingPage *page, const QList<EditorPageStep> &steps);
    BindingCollection *collection(const QString &member);
    bool askToClose();
    void unload();

    std::unique_ptr<Customer> m_customer;
    std::shared_ptr<Operator> m_operator;
    bool m_viewOnly = false;
    int m_panelRev = 0;
    int m_panelType = 0;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_corrupted = false;
    bool m_handlingClose = false;

    PageStrip *m_main;
    QHash<QString, PageStrip *> m_strips; // by lower-case name; the main strip too
    QHash<int, PageStrip *> m_subStrips; // by main tab
    KorvelDataSource *m_source = nullptr;
    QHash<QString, BindingCollection *> m_collections; // by lower-case member
    QHash<QString, QPointer<ProgrammingPage>> m_pages; // by lower-case key
    QPointer<ProgrammingPage> m_currentPage;
};
