/*
 * Inspects a window as it stands on the screen. Three of the checks walk the child widgets, skip
 * those that are hidden or belong to another top-level window, and return a line for each finding;
 * fitsScreen() only compares sizes. The window has to be shown and laid out first, since sizes and
 * visibility are read as they are at the moment of the call.
 */
#include "WindowChecks.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSet>
#include <QWidget>

namespace WindowChecks
{

namespace
{

QString nameOf(const QWidget *widget)
{
    // Gives for example: QPushButton okButton "&OK", with the text cut to 40 characters.
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(40));
    return name;
}

// Visible as the window shows it, not only as the widget's own flag says.
bool shown(const QWidget *widget, const QWidget *window)
{
    // isVisible() needs the whole chain of parents on show, so in a window not yet shown this is
    // false for every child, and clippedWidgets() finds nothing.
    return widget->isVisibleTo(window) && widget->isVisible();
}

QChar mnemonicOf(const QString &text)
{
    // "&File" gives f; in "Save && &Exit" the pair is a literal ampersand and is stepped over,
    // which leaves e. Lower case lets "&Find" and "&file" collide. A lone ampersand at the end is
    // no mnemonic, and a null QChar means none.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

} // namespace

QStringList clippedWidgets(const QWidget *window)
{
    QStringList found;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // findChildren() also returns dialogs and popups owned by the window, and their contents;
        // these are windows of their own.
        if (!shown(widget, window) || widget->window() != window)
            continue;
        const bool checked = qobject_cast<const QLabel *>(widget)
            || qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
            || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
        // The line edit inside a spin box or combo box is the box's own part.
        const QWidget *parent = widget->parentWidget();
        if (!checked || qobject_cast<const QAbstractSpinBox *>(parent)
            || qobject_cast<const QComboBox *>(parent))
            continue;
        const QSize size = widget->size();
        // The hint of a word-wrapped label does not tell how many lines its text takes at the
        // present width, so its height is worked out from that width below.
        QSize needed = widget->minimumSizeHint();
        if (auto *label = qobject_cast<const QLabel *>(widget);
            label && label->wordWrap() && !label->text().isEmpty())
            needed.setHeight(label->heightForWidth(size.width()));
        // One short side is enough: a label of 200x30 that needs 120x45 is reported as 200x30 <
        // 120x45.
        if (size.width() < needed.width() || size.height() < needed.height())
            found << QStringLiteral("%1: %2x%3 < %4x%5")
                         .arg(nameOf(widget))
                         .arg(size.width())
                         .arg(size.height())
                         .arg(needed.width())
                         .arg(needed.height());
    }
    return found;
}

bool fitsScreen(const QWidget *window, QSize screen)
{
    // Takes the larger of frame and window in each direction, so a frame geometry that is too
    // small cannot hide an oversized window. A size equal to the screen's fits.
    const QSize frame = window->frameGeometry().size().expandedTo(window->size());
    return frame.width() <= screen.width() && frame.height() <= screen.height();
}

QStringList mnemonicCollisions(const QWidget *window, const QStringList &allowed)
{
    QHash<QChar, QStringList> texts;
    auto note = [&](const QString &text) {
        const QChar letter = mnemonicOf(text);
        if (!letter.isNull())
            texts[letter] << text;
    };
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!shown(widget, window) || widget->window() != window)
            continue;
        // A label acts on its mnemonic only through a buddy, so one without is not counted, and
        // neither is a group box that cannot be checked.
        if (auto *label = qobject_cast<const QLabel *>(widget); label && label->buddy())
            note(label->text());
        else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            note(button->text());
        else if (auto *box = qobject_cast<const QGroupBox *>(widget); box && box->isCheckable())
            note(box->title());
    }
    // Only the titles on the bar compete with the window's controls; entries inside the menus are
    // not looked at.
    if (auto *bar = window->findChild<QMenuBar *>(); bar && bar->window() == window) {
        for (const QAction *action : bar->actions()) {
            if (action->isVisible())
                note(action->text());
        }
    }
    QStringList found;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        // One caption outside the allowed list is enough: with only "&Save" allowed, "&Save" and
        // "&Search" are still reported under s.
        bool allAllowed = true;
        for (const QString &text : it.value())
            allAllowed = allAllowed && allowed.contains(text);
        if (!allAllowed)
            found << QStringLiteral("%1: %2").arg(it.key()).arg(it.value().join(QStringLiteral(", ")));
    }
    return found;
}

QStringList unreachableInputs(const QWidget *window)
{
    QSet<const QWidget *> reached;
    const QWidget *widget = window->nextInFocusChain();
    // The focus chain is a ring that normally leads back to the window; the test for a widget
    // already seen ends the walk if it loops elsewhere.
    while (widget && widget != window && !reached.contains(widget)) {
        reached.insert(widget);
        widget = widget->nextInFocusChain();
    }
    QStringList found;
    for (const QWidget *input : window->findChildren<QWidget *>()) {
        if (input->window() != window || !shown(input, window) || !input->isEnabled())
            continue;
        // Tests the Tab bit, which Qt::StrongFocus contains and Qt::ClickFocus does not. A widget
        // with a focus proxy hands its focus on, so it is not expected to be a stop itself.
        if (!(input->focusPolicy() & Qt::TabFocus) || input->focusProxy())
            continue;
        if (!reached.contains(input))
            found << nameOf(input);
    }
    return found;
}

} // namespace WindowChecks
