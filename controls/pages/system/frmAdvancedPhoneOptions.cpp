/*
 * Edits the twelve ring and DTMF values of a system row in a modal dialog. editSystemRow() asks
 * for confirmation, loads the row through the dialog's Qt properties, runs the dialog and writes
 * back what differs. The setters pass numbers through the NumberTranslator fields, so m_values
 * holds what a field made of them, and typed input reaches m_values only in complete(). Fields,
 * options(), m_fields and m_values share one index, which must stay aligned with the numbers used
 * in the header's accessors.
 */
#include "frmAdvancedPhoneOptions.h"

#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/FixedDialog.h"
#include "platform/ui/MessageBoxService.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// min and max are in stored units; factor gives the shown number. With 3, 300 and 10 the stored
// range 3 to 300 is shown as 30 to 3000.
struct Field {
    int min;
    int max;
    float factor;
    const char *tip;
    const char *caption;
};

// In the order of options(); the eleven numbers.
const Field Fields[11] = {
    { 0, 255, 1.0f, "17018", "Max ring cycle time" },
    { 3, 300, 10.0f, "17019", "Min. " },
    { 3, 300, 10.0f, "17020", "Max. " },
    { 0, 300, 10.0f, "17021", "Min. " },
    { 0, 300, 10.0f, "17022", "Max. " },
    { 100, 999, 10.0f, "17023", "Min. " },
    { 100, 999, 10.0f, "17024", "Max. " },
    { 1, 100, 10.0f, "17031", "DTMF on time " },
    { 1, 100, 10.0f, "17032", "DTMF off time " },
    { 0, 255, 1.0f, "17054", "Minimum cycles in a valid ring " },
    { 1, 5, 1.0f, "17055", "Number of ringlets needed for a valid ring " },
};
} // namespace

// The property names must match the Q_PROPERTY names letter for letter: editSystemRow() uses
// setProperty(), and Qt would take an unknown name as a new dynamic property without touching a
// field. The check box stays last because the loops over the numbers stop at 11.
const QList<frmAdvancedPhoneOptions::Option> &frmAdvancedPhoneOptions::options()
{
    static const QList<Option> list {
        { "MaxRingCycleTime", "MaximumDingTime" },
        { "MinRingletDuration", "MinRingletTime" },
        { "MaxRingletDuration", "MaxRingletTime" },
        { "MinRingletPause", "MinRingletPause" },
        { "MaxRingletPause", "MaxRingletPause" },
        { "MinRingPause", "MinRingPause" },
        { "MaxRingPause", "MaxRingPause" },
        { "DTMFOn", "DtmfOnTime" },
        { "DTMFOff", "DtmfOffTime" },
        { "MinCycleCount", "MinDingsInARing" },
        { "RingletCount", "RingletCount" },
        { "ValidFirstLastRing", "RingValidBeginningOfCycle" },
    };
    return list;
}

frmAdvancedPhoneOptions::frmAdvancedPhoneOptions(QWidget *parent)
    : QDialog(parent)
    , m_validRing(new TFCheckbox(this))
    , m_completed(new QPushButton(s("&Completed"), this))
{
    setWindowTitle(s("Advanced Phone Options"));
    setModal(true);

    for (int i = 0; i < 11; ++i) {
        auto *ntr = new NumberTranslator(this);
        ntr->setObjectName(s("ntr") + QString::fromLatin1(options().at(i).property));
        ntr->setMin(Fields[i].min);
        ntr->setMax(Fields[i].max);
        ntr->setFactor(Fields[i].factor);
        ntr->setToolTips(s(Fields[i].tip));
        ntr->setValue(Fields[i].min);
        // m_values starts with the field's minimum too, so field and property agree even when a
        // Null column is never loaded into them.
        m_values[i] = ntr->storedValue();
        m_fields << ntr;
    }
    const auto label = [this](int i) {
        auto *l = new QLabel(s(Fields[i].caption), this);
        l->setBuddy(m_fields.at(i)->textBox());
        return l;
    };
    // Here min and max are indexes into m_fields, not limits.
    const auto frame = [&](const char *title, int min, int max) {
        auto *box = new QGroupBox(s(title), this);
        auto *form = new QFormLayout(box);
        form->addRow(label(min), m_fields.at(min));
        form->addRow(label(max), m_fields.at(max));
        return box;
    };

    auto *top = new QFormLayout;
    top->addRow(label(0), m_fields.at(0));
    auto *frames = new QHBoxLayout;
    frames->addWidget(frame("Ringlet Burst Duration", 1, 2));
    frames->addWidget(frame("Pause Between Ringlets ", 3, 4));
    frames->addWidget(frame("Pause Between Rings", 5, 6));
    auto *rest = new QFormLayout;
    for (int i = 7; i < 11; ++i)
        rest->addRow(label(i), m_fields.at(i));
    m_validRing->setObjectName(s("tfcValidFirstLastRing"));
    m_validRing->setCaption(s("Valid ring at begining or end of cycle"));
    m_validRing->setToolTips(s("17091"));
    rest->addRow(m_validRing);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_completed);
    m_completed->setDefault(true);
    connect(m_completed, &QPushButton::clicked, this, &frmAdvancedPhoneOptions::complete);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(frames);
    layout->addLayout(rest);
    layout->addLayout(buttons);
    // Tab follows the layout: the frames' fields after the first one.
    QWidget *previous = m_fields.at(0)->textBox();
    for (int i = 1; i < 11; ++i) {
        setTabOrder(previous, m_fields.at(i)->textBox());
        previous = m_fields.at(i)->textBox();
    }
    setTabOrder(previous, m_validRing);
    setTabOrder(m_validRing, m_completed);
    // No close, minimise or maximise, and it stays where it opened:
    // "Completed" is the only way out.
    FixedDialog::apply(this, FixedDialog::Placement::Fixed);
}

// Searches the eleven numbers only, ignoring case; ValidFirstLastRing gives nullptr because it is
// a check box.
NumberTranslator *frmAdvancedPhoneOptions::field(const QString &property) const
{
    for (int i = 0; i < 11; ++i) {
        if (property.compare(QString::fromLatin1(options().at(i).property), Qt::CaseInsensitive) == 0)
            return m_fields.at(i);
    }
    return nullptr;
}

void frmAdvancedPhoneOptions::setNumber(int index, int value)
{
    // The field clamps the value into its range and shows it times its factor.
    m_fields.at(index)->setValue(value);
    // Read back instead of copied from the argument: 500 set on MinRingletDuration becomes 300,
    // and the property must return what the field holds.
    m_values[index] = m_fields.at(index)->storedValue();
}

void frmAdvancedPhoneOptions::setValidFirstLastRing(bool on)
{
    m_validRing->setValue(on);
    m_validFirstLastRing = on;
}

// The values are copied before accept(), so they are in place when exec() returns to
// editSystemRow(). Typing 47 for DTMFOn gives 4.7, stored as 5.
void frmAdvancedPhoneOptions::complete()
{
    // A typed number is taken as the field reads it: divided by its factor,
    // rounded and clamped.
    for (int i = 0; i < 11; ++i)
        m_values[i] = m_fields.at(i)->value();
    m_validFirstLastRing = m_validRing->value();
    accept();
}

// QDialog sends Escape and the window's close request here, and the empty body leaves the dialog
// open.
void frmAdvancedPhoneOptions::reject() { }

QString frmAdvancedPhoneOptions::warningText()
{
    return s("Only qualified persons should make changes to the Advanced Phone Options.") + QChar(13)
        + s("Do you wish to continue?");
}

bool frmAdvancedPhoneOptions::editSystemRow(QWidget *parent, RecordSet *system)
{
    const int answer = MessageBoxService::instance()->messageBox(warningText(),
        int(MessageBoxService::YesNo) | int(MessageBoxService::Question), s("Advance Phone Options"));
    if (answer != MessageBoxService::Yes || !system)
        return false;
    frmAdvancedPhoneOptions dialog(parent);
    // An empty column shows the field's lowest value (and is written back so).
    for (const Option &option : options()) {
        // The cast to qint16 below keeps the low 16 bits before the field clamps: a stored 40000
        // becomes -25536 and ends as the field's minimum.
        const QVariant stored = system->value(QString::fromLatin1(option.column));
        if (qstrcmp(option.property, "ValidFirstLastRing") == 0)
            dialog.setValidFirstLastRing(stored.toBool());
        else if (!stored.isNull())
            dialog.setProperty(option.property, int(qint16(stored.toInt())));
    }
    dialog.exec();
    // Written straight into the row: no page property shows these columns.
    for (const Option &option : options()) {
        const QString column = QString::fromLatin1(option.column);
        const QVariant value = dialog.property(option.property);
        // Null is replaced in both branches. A stored number outside its field's range differs
        // from the clamped one, so it is overwritten even if the operator typed nothing.
        const QVariant stored = system->value(column);
        // ValidFirstLastRing is the one bool property. True is written as -1, but a stored 1 also
        // reads as true and is then left alone.
        if (value.typeId() == QMetaType::Bool) {
            if (stored.isNull() || stored.toBool() != value.toBool())
                system->setValue(column, value.toBool() ? -1 : 0);
        } else if (stored.isNull() || stored.toInt() != value.toInt()) {
            system->setValue(column, int(qint16(value.toInt())));
        }
    }
    return true;
}
