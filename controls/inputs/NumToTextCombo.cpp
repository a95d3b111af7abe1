/*
 * Wraps a non-editable combo box so that a number, not the text, is the bound value. The number
 * lives either in the item data of the selected entry or, when no entry carries it, in m_held,
 * which value() looks at first. setValue() selects an entry or applies the policy for an unoffered
 * number, setItems() rebuilds the list around the current value, and losing the focus sends the
 * selection through setValue() again. Inserting, clearing and removing entries runs with the inner
 * box's signals blocked, so these edits raise no clicked().
 */
#include "NumToTextCombo.h"

#include "platform/binding/EditRequest.h"
#include "platform/binding/PropertyBag.h"
#include "platform/objects/ObjectRegistry.h"

#include <QComboBox>
#include <QEvent>

KORVEL_REGISTER_CLASS(NumToTextCombo);

NumToTextCombo::NumToTextCombo(QWidget *parent)
    : InnerWidgetControl(parent)
    , m_list(new QComboBox(this))
{
    m_list->setEditable(false);
    setInner(m_list);
    // Fires for selection changes made by code as well as by the operator; activated, connected
    // below, answers to the operator alone.
    connect(m_list, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT clicked(); });
    // The operator's choice ends a held number.
    // The operator's choice ends a held number and is the new value at once
    // (a click notifies, as a bound list must).
    connect(m_list, &QComboBox::activated, this, [this](int index) {
        if (index != m_unknownIndex)
            m_held.reset();
        Q_EMIT valueChanged();
    });
}

QColor NumToTextCombo::backColor() const
{
    return m_list->palette().color(QPalette::Base);
}

void NumToTextCombo::setBackColor(const QColor &color)
{
    // A style may draw a non-editable combo box as a button, so both the Base and the Button role
    // take the colour.
    QPalette p = m_list->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    m_list->setPalette(p);
    Q_EMIT backColorChanged();
}

QColor NumToTextCombo::foreColor() const
{
    return m_list->palette().color(QPalette::Text);
}

void NumToTextCombo::setForeColor(const QColor &color)
{
    QPalette p = m_list->palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    m_list->setPalette(p);
    Q_EMIT foreColorChanged();
}

void NumToTextCombo::addItem(const QString &item, int index)
{
    // A position outside 0 to count, such as the default -1, means text order. The scan stops at
    // the first entry that sorts after the new text, so an equal text goes behind those already
    // there; "B" added to "A", "C" lands at 1.
    if (index < 0 || index > m_list->count()) {
        index = 0;
        while (index < m_list->count() && QString::localeAwareCompare(m_list->itemText(index), item) <= 0)
            ++index;
    }
    const QSignalBlocker blocker(m_list);
    // The selection is restored by hand because an empty box selects the first entry it receives,
    // and because an insert at or before the selected entry shifts it: with 1 selected, an insert
    // at 1 must leave 2 selected.
    const int selected = m_list->currentIndex();
    m_list->insertItem(index, item, 0);
    // Inserting never selects: a list keeps no selection until one is made.
    m_list->setCurrentIndex(selected < 0 ? -1 : (selected >= index ? selected + 1 : selected));
}

void NumToTextCombo::setCausesValidation(bool on)
{
    m_causesValidation = on;
    Q_EMIT causesValidationChanged();
}

int NumToTextCombo::itemData(int index) const
{
    // An index outside the list yields an invalid variant, which reads as 0.
    return m_list->itemData(index).toInt();
}

void NumToTextCombo::setItemData(int index, int number)
{
    if (index < 0 || index >= m_list->count())
        return;
    m_list->setItemData(index, number);
    Q_EMIT itemDataChanged();
}

int NumToTextCombo::listIndex() const
{
    return m_list->currentIndex();
}

QString NumToTextCombo::list(int index) const
{
    return m_list->itemText(index);
}

void NumToTextCombo::setList(int index, const QString &text)
{
    // An index equal to count is a valid position for addItem(), so the text is appended instead
    // of sorted in. An index beyond that, or a negative one, is dropped without a signal.
    if (index == m_list->count())
        addItem(text, index);
    else if (index >= 0 && index < m_list->count())
        m_list->setItemText(index, text);
    else
        return;
    Q_EMIT listChanged();
}

int NumToTextCombo::count() const
{
    return m_list->count();
}

int NumToTextCombo::value() const
{
    // The held number comes first because the list may still show another entry, as it does under
    // KeepShown.
    if (m_held)
        return *m_held;
    if (m_list->count() == 0 || m_list->currentIndex() < 0)
        return 0;
    return itemData(m_list->currentIndex());
}

void NumToTextCombo::setValue(int value)
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (itemData(i) != value)
            continue;
        if (!EditRequest::request(this, QStringLiteral("Value")))
            continue;
        m_held.reset();
        m_list->setCurrentIndex(i);
        // The added "Unknown" entry is dropped once another entry is selected. If it is itself the
        // match it has to stay, since its item data is the value.
        if (i != m_unknownIndex)
            removeUnknownEntry();
        Q_EMIT valueChanged();
        return;
    }
    if (m_list->count() == 0 && m_unoffered == GridColumn::Unoffered::KeepShown)
        return;
    // No text carries the number: hold it.
    switch (m_unoffered) {
    // The selection on screen stays as it was although value() now differs from it, and
    // valueChanged() is not raised, unlike in the two cases below.
    case GridColumn::Unoffered::KeepShown:
        m_held = value;
        return;
    case GridColumn::Unoffered::ShowNone:
        m_held = value;
        m_list->setCurrentIndex(-1);
        break;
    case GridColumn::Unoffered::ShowUnknown:
        // The previous added entry goes first, so that a second unoffered number replaces it. The
        // number then lives in the new entry's item data and m_held is emptied.
        removeUnknownEntry();
        m_held.reset();
        {
            const QSignalBlocker blocker(m_list);
            m_list->addItem(GridColumn::unknownText(), value);
        }
        m_unknownIndex = m_list->count() - 1;
        m_list->setCurrentIndex(m_unknownIndex);
        break;
    }
    Q_EMIT valueChanged();
}

void NumToTextCombo::removeUnknownEntry()
{
    if (m_unknownIndex < 0 || m_unknownIndex >= m_list->count())
        return;
    const QSignalBlocker blocker(m_list);
    const int selected = m_list->currentIndex();
    m_list->removeItem(m_unknownIndex);
    // When its selected entry is removed, the box moves to a neighbour by itself, which would pass
    // for a choice; the selection is cleared instead.
    if (selected == m_unknownIndex)
        m_list->setCurrentIndex(-1);
    m_unknownIndex = -1;
}

void NumToTextCombo::setItems(const QList<GridValueItem> &items)
{
    // value() gives 0 both for a real 0 and for no selection. Without this flag, a list where
    // nothing was chosen would come back with the entry carrying 0 selected.
    const bool hadValue = m_held.has_value() || m_list->currentIndex() >= 0;
    const int kept = value();
    {
        const QSignalBlocker listBlocker(m_list);
        m_list->clear();
        m_unknownIndex = -1;
        for (const GridValueItem &item : items)
            m_list->addItem(item.text, item.value.toInt());
        m_list->setCurrentIndex(-1);
    }
    m_held.reset();
    if (hadValue) {
        // A rebuilt list shows the bound value again; nothing is written.
        const QSignalBlocker blocker(this);
        setValue(kept);
        // For an empty list under KeepShown, setValue() returns without holding anything. Holding
        // the number here lets it survive a list that is emptied now and filled by a later call.
        if (!m_held && m_list->currentIndex() < 0 && m_unoffered == GridColumn::Unoffered::KeepShown)
            m_held = kept;
    }
    Q_EMIT listChanged();
}

bool NumToTextCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::FocusOut:
            // A held number is left alone, as the selection on screen does not stand for it. Where
            // two entries carry the same number, this write settles on the first one that is
            // allowed.
            if (m_list->currentIndex() >= 0 && !m_held)
                setValue(itemData(m_list->currentIndex()));
            break;
        case QEvent::MouseButtonDblClick:
            Q_EMIT dblClick();
            break;
        default:
            break;
        }
    }
    return InnerWidgetControl::eventFilter(watched, event);
}

void NumToTextCombo::readProperties(const PropertyBag &bag)
{
    setBackColor(
        bag.read(QStringLiteral("BackColor"), QWidget::palette().color(QPalette::Base)).value<QColor>());
    setForeColor(
        bag.read(QStringLiteral("ForeColor"), QWidget::palette().color(QPalette::Text)).value<QColor>());
    readEnabledAndFont(bag);
    // Assigned directly, so loading raises no causesValidationChanged(), while the colours go
    // through their setters and do notify.
    m_causesValidation = bag.read(QStringLiteral("CausesValidation"), false).toBool();
    setToolTips(bag.read(QStringLiteral("ToolTips"), QString()).toString());
}

void NumToTextCombo::writeProperties(PropertyBag &bag) const
{
    bag.write(QStringLiteral("BackColor"), backColor());
    bag.write(QStringLiteral("ForeColor"), foreColor());
    writeEnabledAndFont(bag);
    bag.write(QStringLiteral("CausesValidation"), m_causesValidation);
    bag.write(QStringLiteral("ToolTips"), toolTips());
}
