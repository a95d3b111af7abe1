#include "NumToTextCombo.h"

#include "platform/objects/ObjectRegistry.h"
#include "platform/binding/EditRequest.h"
#include "platform/binding/PropertyBag.h"

#include <QComboBox>
#include <QEvent>

KORVEL_REGISTER_CLASS(NumToTextCombo);

NumToTextCombo::NumToTextCombo(QWidget *parent) : InnerWidgetControl(parent), m_list(new QComboBox(this))
{
    m_list->setEditable(false);
    setInner(m_list);
    connect(m_list, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT clicked(); });
    resize(120, m_list->sizeHint().height());
}

QColor NumToTextCombo::backColor() const
{
    return m_list->palette().color(QPalette::Base);
}

void NumToTextCombo::setBackColor(const QColor &color)
{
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
    if (index < 0 || index > m_list->count()) {
        index = 0;
        while (index < m_list->count() && QString::localeAwareCompare(m_list->itemText(index), item) <= 0)
            ++index;
    }
    const QSignalBlocker blocker(m_list);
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
        m_list->setCurrentIndex(i);
        Q_EMIT valueChanged();
        return;
    }
}

bool NumToTextCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::FocusOut:
            if (m_list->currentIndex() >= 0)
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

void NumToTextCombo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int listHeight = m_list->sizeHint().height();
    m_list->setGeometry(0, 0, width(), listHeight);
    if (height() != listHeight)
        resize(width(), listHeight);
}

void NumToTextCombo::readProperties(const PropertyBag &bag)
{
    setBackColor(bag.read(QStringLiteral("BackColor"), QWidget::palette().color(QPalette::Base)).value<QColor>());
    setForeColor(bag.read(QStringLiteral("ForeColor"), QWidget::palette().color(QPalette::Text)).value<QColor>());
    readEnabledAndFont(bag);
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
