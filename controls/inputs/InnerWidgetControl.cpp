/*
 * Forwards state, font, tool tips and key events between a control and the one widget inside it. A
 * derived control must call setInner() before anything else here, because the accessors use the
 * inner widget without a null test.
 */
#include "InnerWidgetControl.h"

#include "InputEvents.h"
#include "platform/binding/PropertyBag.h"

#include <QHBoxLayout>
#include <QKeyEvent>

InnerWidgetControl::InnerWidgetControl(QWidget *parent)
    : QWidget(parent)
{
}

void InnerWidgetControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt also sends this event when a parent's state changes the control's own, which a
    // notification in a setter would miss.
    if (event->type() == QEvent::EnabledChange)
        Q_EMIT enabledChanged();
}

void InnerWidgetControl::setInner(QWidget *inner)
{
    m_inner = inner;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
    setSizePolicy(inner->sizePolicy());
    setFocusProxy(m_inner);
    m_inner->installEventFilter(this);
}

QFont InnerWidgetControl::font() const
{
    return m_inner->font();
}

void InnerWidgetControl::setFont(const QFont &font)
{
    m_inner->setFont(font);
    Q_EMIT fontChanged();
}

QString InnerWidgetControl::toolTips() const
{
    return m_inner->toolTip();
}

void InnerWidgetControl::setToolTips(const QString &tips)
{
    m_inner->setToolTip(tips);
    Q_EMIT toolTipsChanged();
}

void InnerWidgetControl::refresh()
{
    m_inner->update();
}

void InnerWidgetControl::readEnabledAndFont(const PropertyBag &bag)
{
    setEnabled(bag.read(QStringLiteral("Enabled"), true).toBool());
    const QWidget *container = parentWidget();
    // QWidget::font() is named in full because this class's font() would return the inner widget's
    // font.
    setFont(bag.read(QStringLiteral("Font"), container ? container->font() : QWidget::font()).value<QFont>());
}

void InnerWidgetControl::writeEnabledAndFont(PropertyBag &bag) const
{
    bag.write(QStringLiteral("Enabled"), isEnabled());
    bag.write(QStringLiteral("Font"), font());
}

bool InnerWidgetControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_inner)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        int code = key->key();
        int shift = InputEvents::shiftState(key->modifiers());
        // The signal passes references, so a directly connected handler can change the code before
        // it is tested below. Only 0 has an effect; another code does not replace the key.
        Q_EMIT keyDown(code, shift);
        if (int ascii = InputEvents::keyAscii(key)) {
            Q_EMIT keyPress(ascii);
            if (ascii == 0)
                return true;
        }
        // Tested after keyPress, so a key cancelled in keyDown still emits keyPress if it types
        // something. Returning true keeps the event from the inner widget.
        if (code == 0)
            return true;
        break;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        int code = key->key();
        int shift = InputEvents::shiftState(key->modifiers());
        Q_EMIT keyUp(code, shift);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
