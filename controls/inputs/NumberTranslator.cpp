/*
 * Keeps a raw integer and shows it multiplied by a factor in a line edit with two step buttons.
 * m_value is the raw number, m_position is where stepping counts from, and m_edited tells whether
 * the text holds an entry not yet taken. Typed text becomes a raw number through
 * candidateFromText(), either in readBack() when value() is read or in commit() when the box loses
 * the focus. Steps and commits end in setValue(), which clamps, redraws the text and notifies.
 */
#include "NumberTranslator.h"

#include "KeyTests.h"
#include "NumberText.h"
#include "SpinButtonLayout.h"
#include "platform/binding/EditRequest.h"
#include "platform/binding/PropertyBag.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/MessageBoxService.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>

KORVEL_REGISTER_CLASS(NumberTranslator);

NumberTranslator::NumberTranslator(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLineEdit(this))
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    // The buttons do not take the focus, so pressing one does not make the box lose it and run
    // commit().
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);
    m_up->setAutoRepeat(true);
    m_down->setAutoRepeat(true);
    setFocusProxy(m_text);
    setFocusPolicy(Qt::StrongFocus);
    m_text->installEventFilter(this);
    // textEdited is raised by the operator's editing and not by setText(), so showing a value does
    // not mark it as edited.
    connect(m_text, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    showValue();
    layOut();
}

void NumberTranslator::setFactor(float factor)
{
    // Only the factor changes here; the text keeps the old scaling until the value is next shown.
    m_factor = factor;
    Q_EMIT factorChanged();
}

void NumberTranslator::setMax(int max)
{
    // The stored value is not clamped to the new limit at once; the limit applies from the next
    // write, step or typed entry.
    m_max = max;
    Q_EMIT maxChanged();
}

void NumberTranslator::setMin(int min)
{
    m_min = min;
    Q_EMIT minChanged();
}

void NumberTranslator::setIncrement(int increment)
{
    m_increment = increment;
    Q_EMIT incrementChanged();
}

void NumberTranslator::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    Q_EMIT displayFormatChanged();
}

QString NumberTranslator::toolTips() const
{
    return m_text->toolTip();
}

void NumberTranslator::setToolTips(const QString &tips)
{
    m_text->setToolTip(tips);
    m_up->setToolTip(tips);
    m_down->setToolTip(tips);
    Q_EMIT toolTipsChanged();
}

QString NumberTranslator::text() const
{
    return m_text->text();
}

void NumberTranslator::showValue()
{
    // The shown number is computed in single precision, as the factor is held.
    const float shown = float(m_value) * m_factor;
    m_text->setText(NumberText::format(double(shown), m_displayFormat));
}

void NumberTranslator::setValue(int value)
{
    // A refusal leaves the value, the text and the edited mark untouched, and nothing is raised.
    if (!EditRequest::request(this, QStringLiteral("Value")))
        return;
    if (value > m_max)
        value = m_max;
    else if (value < m_min)
        value = m_min;
    m_value = value;
    m_position = value;
    // Cleared before the signals go out, so a handler that reads value() gets the stored number
    // and not one computed from the rounded text.
    m_edited = false;
    showValue();
    Q_EMIT valueChanged();
    Q_EMIT changed();
}

NumberTranslator::Candidate NumberTranslator::candidateFromText() const
{
    // The factor must not be 0; both callers test that first.
    const double t = NumberText::leadingNumber(m_text->text()) / double(m_factor);
    if (!std::isfinite(t) || t > m_max)
        return { m_max, true };
    // The limits are tested before rounding. With factor 0.5, "1.25" gives 2.5 and rounds to 2;
    // with a maximum of 10, "5.2" gives 10.4 and counts as over the limit, so the text is
    // rewritten.
    if (t >= m_min)
        return { int(NumberText::roundHalfEven(t)), false };
    return { m_min, true };
}

int NumberTranslator::value() const
{
    // Reading is not passive: it may take a typed entry, rewrite the text and raise valueChanged()
    // and changed(), despite the const.
    const_cast<NumberTranslator *>(this)->readBack();
    return m_value;
}

void NumberTranslator::readBack()
{
    // A value the operator did not edit is the stored value: re-reading its
    // rounded display (10.3 for 174 x 0.059) would change it.
    if (m_factor == 0.0f || !m_edited)
        return;
    // An entry within the limits leaves the text as typed and m_edited set, so a half-typed number
    // can be read without disturbing the operator.
    const Candidate candidate = candidateFromText();
    if (candidate.rewriteText) {
        const float shown = float(candidate.value) * m_factor;
        m_text->setText(NumberText::format(double(shown), m_displayFormat));
        // The text now shows the limit, rounded: reading that back (12.0 for
        // 204 x 0.059) would give another value than the limit it stands for.
        m_edited = false;
    }
    // m_value is stored before the signals, so a handler that calls value() finds the same
    // candidate again and raises nothing further.
    if (candidate.value != m_value) {
        m_value = candidate.value;
        m_position = candidate.value;
        Q_EMIT valueChanged();
        Q_EMIT changed();
    }
}

// Runs when the box loses the focus. It writes even when nothing was edited, so the container is
// asked and the signals are raised each time the write is allowed.
void NumberTranslator::commit()
{
    if (m_factor == 0.0f) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Error in Number Translator, Translation Factor = 0"), MessageBoxService::OkOnly);
        return;
    }
    const double number = NumberText::leadingNumber(m_text->text());
    // So many digits that the number overflows a double give infinity; the operator is told and
    // the upper limit is written.
    if (!std::isfinite(number)) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("Invalid entry - defaulting to upper limit."),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation));
        setValue(m_max);
        return;
    }
    // An unedited value is written as stored, since its rounded text could convert to a
    // neighbouring number.
    setValue(m_edited ? candidateFromText().value : m_value);
}

void NumberTranslator::step(int direction)
{
    // qBound() needs m_min to be no greater than m_max. With maximum 10 and increment 4, a step up
    // from 9 gives 10, and a further press writes nothing because the position equals the value.
    const int position = qBound(m_min, m_position + direction * m_increment, m_max);
    m_position = position;
    if (position != m_value)
        setValue(position);
    m_text->setFocus();
}

bool NumberTranslator::acceptKey(const QString &typed) const
{
    // The text must not be empty; eventFilter() checks this before calling.
    const QChar c = typed.at(0);
    if (c == QLatin1Char('.')) {
        // A second point is refused unless the selection about to be replaced contains the first:
        // with ".5" selected in "1.5", a point is accepted.
        return !(
            m_text->text().contains(QLatin1Char('.')) && !m_text->selectedText().contains(QLatin1Char('.')));
    }
    return General::isBackspace(c.unicode()) || General::isDigit(c.unicode());
}

bool NumberTranslator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text) {
        // Returning true swallows the key before the box sees it. Ctrl+V passes untested, so the
        // box can hold any text, and leadingNumber() has to cope with it.
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString typed = key->text();
            // Keys that type a character are tested; moving and editing keys pass.
            if (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\b'))
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !acceptKey(typed))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            commit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NumberTranslator::readProperties(const PropertyBag &bag)
{
    // The fields are assigned directly: no change signals are raised for them and the text is not
    // redrawn.
    m_factor = bag.read(QStringLiteral("Factor"), 1.0f).toFloat();
    m_displayFormat = bag.read(QStringLiteral("DisplayFormat"), QString()).toString();
    m_max = bag.read(QStringLiteral("Max"), 10).toInt();
    m_min = bag.read(QStringLiteral("Min"), 1).toInt();
    // The key has to be spelled the same here and in writeProperties(), or a saved increment would
    // fall back to 1.
    m_increment = bag.read(QStringLiteral("Incriment"), 1).toInt();
    setToolTips(bag.read(QStringLiteral("ToolTips"), QString()).toString());
    setEnabled(bag.read(QStringLiteral("Enabled"), true).toBool());
}

void NumberTranslator::writeProperties(PropertyBag &bag) const
{
    bag.write(QStringLiteral("Factor"), m_factor);
    bag.write(QStringLiteral("DisplayFormat"), m_displayFormat);
    bag.write(QStringLiteral("Max"), m_max);
    bag.write(QStringLiteral("Min"), m_min);
    bag.write(QStringLiteral("Incriment"), m_increment);
    bag.write(QStringLiteral("ToolTips"), toolTips());
    bag.write(QStringLiteral("Enabled"), isEnabled());
}

void NumberTranslator::layOut()
{
    SpinButtonLayout::layOut(this, m_text, m_up, m_down);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void NumberTranslator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // QWidget has no signal of its own for this. The event also arrives when a parent is enabled
    // or disabled, so the property notifies then too.
    if (event->type() == QEvent::EnabledChange)
        Q_EMIT enabledChanged();
}
