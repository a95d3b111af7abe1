#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QStackedWidget;
class QTabBar;

// One tab strip of the account editor: a tab bar over a stack with one
// holder per tab, in which the tab's page (or a strip of sub-tabs) stands.
//
// The bar's change is reported before the stack follows it: while the
// editor asks the shown page whether it may be left, that page is still
// shown and keeps the focus (a tab widget would already have hidden it, and
// the field being typed in would have lost its entry). The editor then
// either shows the new tab or puts the bar back (setTab without a report).
class PageStrip : public QWidget
{
    Q_OBJECT

public:
    PageStrip(const QString &name, const QStringList &captions, QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_bar; }
    int count() const;
    // The tab the bar shows.
    int tab() const;
    // Puts the bar on a tab without reporting a change.
    void setTab(int tab);
    // The tab whose holder the stack shows.
    int shownTab() const;
    // Shows the tab's holder.
    void showTab(int tab);
    // Where the page of a tab stands (a zero-margin layout).
    QWidget *holder(int tab) const { return m_holders.value(tab); }
    void setTabVisible(int tab, bool visible);
    bool isTabVisible(int tab) const;
    bool hasVisibleTab() const;
    // Moves the bar to the first visible tab when its tab is hidden.
    void settleOnVisibleTab();

Q_SIGNALS:
    // The operator chose another tab: the bar shows index, the stack still
    // shows previous.
    void tabChanging(int index, int previous);

private:
    QTabBar *m_bar;
    QStackedWidget *m_stack;
    QList<QWidget *> m_scrollers; // per tab, the scroll area around its holder
    QList<QWidget *> m_holders;
    int m_previous = 0;
    bool m_quiet = false;
};
