/*
 * Wraps a QCheckBox and translates between its three check states and a Boolean value. The inner
 * box holds the state, caption and colours, so the getters read them back from it and the setters
 * write through to it; the alignment and causesValidation are kept in members. A real change of
 * state comes back through stateChanged, which raises valueChanged and clicked whether the
 * operator or code caused it. Mouse events of the box become signals in the event filter and then
 * go on to the base class.
 */
#include "TFCheckbox.h"

#include "InputEvents.h"
#include "platform/binding/PropertyBag.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"

#include <QCheckBox>
#include <QMouseEvent>

KORVEL_REGISTER_CLASS(TFCheckbox);

TFCheckbox::TFCheckbox(QWidget *parent)
    : InnerWidgetControl(parent)
    , m_box(new QCheckBox(this))
{
    setInner(m_box);
    // The inner box reports a click whenever its state changes, by the
    // operator or by a write of value.
    connect(m_box, &QCheckBox::stateChanged, this, [this] {
        Q_EMIT valueChanged();
        Q_EMIT clicked();
    });
}

QColor TFCheckbox::backColor() const
{
    return m_box->palette().color(QPalette::Window);
}

void TFCheckbox::setBackColor(const QColor &color)
{
    QPalette p = m_box->palette();
    p.setColor(QPalette::Window, color);
    m_box->setPalette(p);
    // Without this the check box would leave its background unpainted and the new colour unseen.
    m_box->setAutoFillBackground(true);
    Q_EMIT backColorChanged();
}

QColor TFCheckbox::foreColor() const
{
    return m_box->palette().color(QPalette::WindowText);
}

void TFCheckbox::setForeColor(const QColor &color)
{
    QPalette p = m_box->palette();
    p.setColor(QPalette::WindowText, color);
    m_box->setPalette(p);
    Q_EMIT foreColorChanged();
}

bool TFCheckbox::value() const
{
    // Grayed counts as true, so going from ticked to grayed raises valueChanged although value
    // stays true.
    return m_box->checkState() != Qt::Unchecked;
}

void TFCheckbox::setValue(bool value)
{
    setState(value ? 1 : 0);
    Q_EMIT valueChanged();
}

int TFCheckbox::state() const
{
    switch (m_box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void TFCheckbox::setState(int state)
{
    // Numbers other than 1 and 2 clear the box. The signals come from the inner box, so setting
    // the state it already has raises none.
    const Qt::CheckState s = state == 2 ? Qt::PartiallyChecked : state == 1 ? Qt::Checked : Qt::Unchecked;
    if (s == Qt::PartiallyChecked)
        m_box->setTristate(true);
    m_box->setCheckState(s);
    // Grayed comes only from saved settings; a click toggles between the two states.
    if (s != Qt::PartiallyChecked)
        m_box->setTristate(false);
}

QString TFCheckbox::caption() const
{
    return m_box->text();
}

void TFCheckbox::setCaption(const QString &caption)
{
    m_box->setText(caption);
    Q_EMIT captionChanged();
}

void TFCheckbox::setAlignment(int alignment)
{
    // A refused alignment leaves the old one in place and raises no signal.
    if (alignment != LeftJustify && alignment != RightJustify) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Center is not a valid alignment for check box"), MessageBoxService::OkOnly);
        return;
    }
    m_alignment = alignment;
    m_box->setLayoutDirection(alignment == RightJustify ? Qt::RightToLeft : Qt::LeftToRight);
    Q_EMIT alignmentChanged();
}

bool TFCheckbox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // On release the button let go is no longer among the held buttons(), so button() is
            // taken; press and move report the buttons held down.
            const int buttons = InputEvents::buttons(
                event->type() == QEvent::MouseButtonRelease ? mouse->button() : mouse->buttons());
            const int shift = InputEvents::shiftState(mouse->modifiers());
            const float x = float(mouse->position().x());
            const float y = float(mouse->position().y());
            if (event->type() == QEvent::MouseButtonPress)
                Q_EMIT mouseDown(buttons, shift, x, y);
            else if (event->type() == QEvent::MouseMove)
                Q_EMIT mouseMove(buttons, shift, x, y);
            else
                Q_EMIT mouseUp(buttons, shift, x, y);
            break;
        }
        default:
            break;
        }
    }
    // Mouse events are not swallowed after their signal, so the inner box can still react to the
    // click.
    return InnerWidgetControl::eventFilter(watched, event);
}

void TFCheckbox::readProperties(const PropertyBag &bag)
{
    setBackColor(
        bag.read(QStringLiteral("BackColor"), QWidget::palette().color(QPalette::Button)).value<QColor>());
    setForeColor(bag.read(QStringLiteral("ForeColor"), QWidget::palette().color(QPalette::ButtonText))
                     .value<QColor>());
    readEnabledAndFont(bag);
    // The saved number is the check state, so grayed (2) survives a reload. A new box loaded as
    // ticked changes from its clear state and so raises valueChanged and clicked while loading.
    setState(bag.read(QStringLiteral("Value"), 0).toInt());
    setCaption(bag.read(QStringLiteral("Caption"), QString()).toString());
    const int alignment = bag.read(QStringLiteral("Alignment"), 0).toInt();
    // Tested first so that a saved 2 keeps the present alignment without showing a message.
    if (alignment == LeftJustify || alignment == RightJustify)
        setAlignment(alignment);
    m_causesValidation = bag.read(QStringLiteral("CausesValidation"), 1).toBool();
    setToolTips(bag.read(QStringLiteral("ToolTips"), QString()).toString());
}

void TFCheckbox::writeProperties(PropertyBag &bag) const
{
    bag.write(QStringLiteral("BackColor"), backColor());
    bag.write(QStringLiteral("ForeColor"), foreColor());
    writeEnabledAndFont(bag);
    bag.write(QStringLiteral("Value"), state());
    bag.write(QStringLiteral("Caption"), caption());
    bag.write(QStringLiteral("Alignment"), m_alignment);
    bag.write(QStringLiteral("CausesValidation"), m_causesValidation);
    bag.write(QStringLiteral("ToolTips"), toolTips());
}
