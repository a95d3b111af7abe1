#include "OptionFrame.h"

#include "platform/binding/EditRequest.h"
#include "platform/binding/PropertyBag.h"
#include "platform/objects/ObjectRegistry.h"

#include <QChildEvent>
#include <QRadioButton>

KORVEL_REGISTER_CLASS(OptionFrame);

namespace
{
const char *const IndexProperty = "optionIndex";
}

OptionFrame::OptionFrame(QWidget *parent)
    : QGroupBox(parent)
{
}

void OptionFrame::setCaption(const QString &caption)
{
    setTitle(caption);
    Q_EMIT captionChanged();
}

void OptionFrame::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        Q_EMIT enabledChanged();
}

void OptionFrame::setOptionIndex(QAbstractButton *button, int index)
{
    button->setProperty(IndexProperty, index);
}

QList<QRadioButton *> OptionFrame::options() const
{
    const QList<QRadioButton *> buttons = findChildren<QRadioButton *>();
    // Buttons are added while the form is built, before they are complete;
    // each is watched from the first time the frame looks at it.
    for (QRadioButton *button : buttons)
        const_cast<OptionFrame *>(this)->watch(button);
    return buttons;
}

int OptionFrame::optionIndex(const QRadioButton *button) const
{
    const QVariant index = button->property(IndexProperty);
    if (index.isValid())
        return index.toInt();
    return int(options().indexOf(const_cast<QRadioButton *>(button)));
}

int OptionFrame::value() const
{
    if (m_held)
        return *m_held;
    const QList<QRadioButton *> buttons = options();
    for (const QRadioButton *button : buttons) {
        if (button->isChecked())
            return optionIndex(button);
    }
    return 0;
}

void OptionFrame::setValue(int value)
{
    if (!EditRequest::request(this, QStringLiteral("Value")))
        return;
    const int wanted = value < 0 ? -value : value;
    const QList<QRadioButton *> buttons = options();
    // A stored number no button has is held until the operator chooses, so
    // that the selection left on screen is not written back in its place.
    m_held = value;
    for (QRadioButton *button : buttons) {
        if (optionIndex(button) == wanted) {
            m_held.reset();
            button->setChecked(true);
            break;
        }
    }
    Q_EMIT valueChanged();
}

void OptionFrame::showEvent(QShowEvent *event)
{
    QGroupBox::showEvent(event);
    options();
    Q_EMIT valueChanged();
}

void OptionFrame::childEvent(QChildEvent *event)
{
    QGroupBox::childEvent(event);
    // A child is not fully built when it is added; it is once it is polished.
    if (event->type() == QEvent::ChildPolished) {
        if (auto *button = qobject_cast<QRadioButton *>(event->child()))
            watch(button);
    }
}

void OptionFrame::watch(QRadioButton *button)
{
    if (button->property("optionFrameWatched").toBool())
        return;
    button->setProperty("optionFrameWatched", true);
    connect(button, &QRadioButton::clicked, this, [this] {
        m_held.reset();
        Q_EMIT valueChanged();
    });
}

void OptionFrame::readProperties(const PropertyBag &bag)
{
    setCaption(bag.read(QStringLiteral("Caption"), objectName()).toString());
    setEnabled(bag.read(QStringLiteral("Enabled"), true).toBool());
}

void OptionFrame::writeProperties(PropertyBag &bag) const
{
    bag.write(QStringLiteral("Caption"), caption());
    bag.write(QStringLiteral("Enabled"), isEnabled());
}
