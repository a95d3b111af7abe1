/*
 * Turns edits of a number box into requests for another partition, while m_current remembers the
 * one in force. Typing, pasting, the arrow buttons and writes of the current partition change the
 * box's text, so onTextChanged() is where the number is brought into range and partitionChanged()
 * is raised. The host answers during that signal by calling setCurrentPartition(); if m_current
 * still differs from the box afterwards, the old number is put back. The event filter only holds
 * back unwanted keys, so onTextChanged() has to cope with pasted text.
 */
#include "PartitionControl.h"

#include "KeyTests.h"
#include "NumberText.h"
#include "SpinButtonLayout.h"
#include "platform/binding/PropertyBag.h"
#include "platform/objects/ObjectRegistry.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

KORVEL_REGISTER_CLASS(PartitionControl);

namespace
{
constexpr int Minimum = 1;
} // namespace

PartitionControl::PartitionControl(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &PartitionControl::onTextChanged);
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    layOut();
}

int PartitionControl::currentPartition() const
{
    if (m_current.isEmpty())
        return 1;
    return int(quint8(m_current.toInt()));
}

void PartitionControl::setCurrentPartition(int partition)
{
    // m_current is set before the box, so for a number within range the textChanged that follows
    // finds the two equal and raises no partitionChanged(). The number is cut to a byte: 257
    // becomes 1.
    m_current = QString::number(quint8(partition));
    m_edit->setText(m_current);
    Q_EMIT currentPartitionChanged();
}

void PartitionControl::setMaximumPartition(int maximum)
{
    // A lower maximum leaves the box as it is until its text next changes.
    m_maximum = int(quint8(maximum));
    Q_EMIT maximumPartitionChanged();
}

QString PartitionControl::toolTips() const
{
    return m_edit->toolTip();
}

void PartitionControl::setToolTips(const QString &tips)
{
    m_edit->setToolTip(tips);
    m_up->setToolTip(tips);
    m_down->setToolTip(tips);
    Q_EMIT toolTipsChanged();
}

QString PartitionControl::text() const
{
    return m_edit->text();
}

void PartitionControl::onTextChanged()
{
    if (m_restoring)
        return;
    if (m_edit->isVisible() && m_edit->isEnabled() && m_edit->focusPolicy() != Qt::NoFocus) {
        m_edit->setFocus();
        QCoreApplication::processEvents();
    }
    // The events processed above may have changed the text again, so it is read only now.
    const QString text = m_edit->text();
    if (!text.isEmpty()) {
        // With a maximum of 8, typing 12 writes 8 and typing 0 writes 1; the nested call started
        // by setText() finishes the work before this one returns.
        const double number = NumberText::leadingNumber(text);
        // A replaced text is processed as a change of its own.
        if (number > m_maximum) {
            m_edit->setText(QString::number(m_maximum));
            return;
        }
        if (number < Minimum) {
            m_edit->setText(QString::number(Minimum));
            return;
        }
    } else {
        // Before the first write there is nothing to restore, and the box stays empty without a
        // signal.
        if (!m_current.isEmpty())
            m_edit->setText(m_current);
        return;
    }
    if (m_edit->text() == m_current)
        return;
    const int chosen = int(quint8(NumberText::leadingNumber(m_edit->text())));
    Q_EMIT partitionChanged(chosen);
    // Nobody moved to the chosen partition: show the one still being edited.
    if (m_edit->text() != m_current && !m_current.isEmpty()) {
        // The flag keeps this write out of the handler, which would otherwise move the focus again
        // and clamp a current partition lying above the maximum.
        m_restoring = true;
        m_edit->setText(m_current);
        m_restoring = false;
    }
}

void PartitionControl::step(int direction)
{
    const int shown
        = m_edit->text().isEmpty() ? currentPartition() : int(NumberText::leadingNumber(m_edit->text()));
    // qMax keeps the bounds in order when the maximum is below Minimum. At 8 of 8, up gives 9, is
    // bound back to 8 and writes nothing; an empty box is written even if the number stays the
    // same.
    const int next = qBound(Minimum, shown + direction, qMax(Minimum, m_maximum));
    if (next != shown || m_edit->text().isEmpty())
        m_edit->setText(QString::number(next));
    m_edit->setFocus();
}

bool PartitionControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Keys without text, such as the arrows, and combinations with Ctrl or Alt pass, so moving
        // and pasting still work.
        if (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\b'))
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int code = typed.at(0).unicode();
            if (!General::isBackspace(code) && !General::isDigit(code))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PartitionControl::readProperties(const PropertyBag &bag)
{
    setMaximumPartition(bag.read(QStringLiteral("MaximumPartition"), 8).toInt());
    setToolTips(bag.read(QStringLiteral("ToolTips"), QString()).toString());
}

void PartitionControl::writeProperties(PropertyBag &bag) const
{
    bag.write(QStringLiteral("MaximumPartition"), m_maximum);
    bag.write(QStringLiteral("ToolTips"), toolTips());
}

void PartitionControl::layOut()
{
    SpinButtonLayout::layOut(this, m_edit, m_up, m_down);
    // Wide enough for a three-digit partition number, and no wider.
    const QMargins margins = m_edit->textMargins();
    m_edit->setFixedWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + margins.left()
        + margins.right() + 2 * m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PartitionControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        Q_EMIT enabledChanged();
}
