#include "PageStrip.h"

#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace
{

// A window smaller than a page scrolls it rather than squeezing it. Moving
// the focus through the page brings a field that is out of sight into view,
// and nothing else: the focus the page leaves on its holder when the
// operator goes to another tab (the holder is the whole page) would
// otherwise be centred when the stack hides that tab, and the page would
// come back scrolled sideways, under a click aimed at what it showed before.
class PageScroller : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    bool focusNextPrevChild(bool next) override
    {
        if (!QWidget::focusNextPrevChild(next))
            return false;
        QWidget *focused = focusWidget();
        if (focused && focused != widget() && !isPartlyInSight(focused))
            ensureWidgetVisible(focused);
        return true;
    }

private:
    // A field larger than the view that shows in part stays where it is:
    // bringing it "into view" would only centre it.
    bool isPartlyInSight(const QWidget *field) const
    {
        const QRect view = viewport()->rect();
        const QRect shown(field->mapTo(viewport(), QPoint(0, 0)), field->size());
        return view.intersects(shown) && (shown.width() > view.width() || shown.height() > view.height());
    }
};

} // namespace

PageStrip::PageStrip(const QString &name, const QStringList &captions, QWidget *parent)
    : QWidget(parent)
    , m_bar(new QTabBar(this))
    , m_stack(new QStackedWidget(this))
{
    setObjectName(name);
    m_bar->setObjectName(name + QStringLiteral("Bar"));
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(true);
    m_bar->setDrawBase(true);
    for (const QString &caption : captions) {
        m_bar->addTab(caption);
        auto *scroller = new PageScroller(m_stack);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        auto *holder = new QWidget;
        holder->setObjectName(QStringLiteral("%1Tab%2").arg(name).arg(m_holders.size()));
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        scroller->setWidget(holder);
        m_stack->addWidget(scroller);
        m_scrollers << scroller;
        m_holders << holder;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);
    m_previous = m_bar->currentIndex();
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (m_quiet)
            return;
        const int previous = m_previous;
        m_previous = index;
        Q_EMIT tabChanging(index, previous);
    });
}

int PageStrip::count() const
{
    return m_bar->count();
}

int PageStrip::tab() const
{
    return m_bar->currentIndex();
}

void PageStrip::setTab(int tab)
{
    const QSignalBlocker blocker(m_bar);
    m_bar->setCurrentIndex(tab);
    m_previous = m_bar->currentIndex();
}

int PageStrip::shownTab() const
{
    return int(m_scrollers.indexOf(m_stack->currentWidget()));
}

void PageStrip::showTab(int tab)
{
    if (QWidget *scroller = m_scrollers.value(tab))
        m_stack->setCurrentWidget(scroller);
}

void PageStrip::setTabVisible(int tab, bool visible)
{
    // Hiding the bar's own tab moves the bar: that is no operator's choice.
    m_quiet = true;
    m_bar->setTabVisible(tab, visible);
    m_quiet = false;
    m_previous = m_bar->currentIndex();
}

bool PageStrip::isTabVisible(int tab) const
{
    return m_bar->isTabVisible(tab);
}

bool PageStrip::hasVisibleTab() const
{
    for (int i = 0; i < m_bar->count(); ++i) {
        if (m_bar->isTabVisible(i))
            return true;
    }
    return false;
}

void PageStrip::settleOnVisibleTab()
{
    if (m_bar->isTabVisible(m_bar->currentIndex()))
        return;
    for (int i = 0; i < m_bar->count(); ++i) {
        if (m_bar->isTabVisible(i)) {
            setTab(i);
            return;
        }
    }
}
