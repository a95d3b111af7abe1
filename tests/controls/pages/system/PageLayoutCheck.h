#pragma once

#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"

#include <QSet>
#include <QTest>

// What an operator meets on 1,024 x 768: the page needs no more room than
// the editor gives it, and Tab, from the first field, reaches every field
// that is shown and enabled. KORVEL_SCREENSHOT_DIR=<folder> saves the
// editor with the page for a person to look at.
namespace PageLayoutCheck
{

inline QStringList unreached(ProgrammingPage *page)
{
    QSet<QWidget *> chain;
    QWidget *start = page->nextInFocusChain();
    for (QWidget *w = start; w && !chain.contains(w); w = w->nextInFocusChain())
        chain.insert(w);
    QStringList missing;
    for (const PageField &f : page->fields()) {
        QWidget *control = f.control;
        if (!control || !control->isVisibleTo(page) || !control->isEnabled())
            continue;
        bool reached = control->focusPolicy() & Qt::TabFocus && chain.contains(control);
        const auto children = control->findChildren<QWidget *>();
        for (QWidget *child : children)
            reached = reached || (child->focusPolicy() & Qt::TabFocus && chain.contains(child));
        if (!reached)
            missing << f.property;
    }
    return missing;
}

inline void check(EditorFixture &f, ProgrammingPage *page, const QString &name)
{
    QVERIFY(page);
    QWidget *holder = page->parentWidget();
    QVERIFY(holder);
    const QSize needed = page->minimumSizeHint();
    QVERIFY2(needed.width() <= holder->width() && needed.height() <= holder->height(),
        qPrintable(QStringLiteral("%1 needs %2 x %3, has %4 x %5")
                       .arg(name)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(holder->width())
                       .arg(holder->height())));
    const QStringList missing = unreached(page);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(f.workspace().grab().save(QStringLiteral("%1/%2.png").arg(folder, name)));
}

} // namespace PageLayoutCheck
