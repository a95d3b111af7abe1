/*
 * Asks for the number of a new row and refuses one that is in use. exec calls load, which sets the
 * range and proposes a number; "Ok" then checks the entry against the rows and either accepts the
 * dialog or leaves it open after a message. Both steps take the used numbers afresh from the rows.
 */
#include "NewNumberDialog.h"

#include "SlotProposal.h"
#include "controls/inputs/NumberTranslator.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

NewNumberDialog::NewNumberDialog(const Texts &texts, Qt::WindowFlags flags, QWidget *parent)
    : QDialog(parent, flags)
    , m_field(texts.field)
    , m_taken(texts.taken)
    , m_number(new NumberTranslator(this))
    , m_ok(new QPushButton(QStringLiteral("Ok"), this))
{
    setWindowTitle(texts.title);
    m_number->setObjectName(texts.entryName);
    auto *label = new QLabel(texts.label, this);
    label->setBuddy(m_number->textBox());
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &NewNumberDialog::ok);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_number);
    layout->addWidget(m_ok);
    setTabOrder(m_number->textBox(), m_ok);
}

QSet<int> NewNumberDialog::usedNumbers() const
{
    QSet<int> used;
    for (const QVariant &value : AccountValues::column(m_rows, m_field)) {
        // A null would convert to 0 and wrongly mark 0 as used.
        if (!value.isNull())
            used.insert(value.toInt());
    }
    return used;
}

void NewNumberDialog::load()
{
    const int top = std::max(m_max, m_min);
    // The minimum is lowered first and raised last, so it never passes the maximum on the way.
    // From 1..10 to 300..400 the steps are 1..10, 1..400, 300..400.
    m_number->setMin(std::min(m_min, m_number->min()));
    m_number->setMax(top);
    m_number->setMin(m_min);
    m_number->setValue(SlotProposal::lowestFree(usedNumbers(), m_min, top).value_or(m_max));
    m_ok->setFocus();
}

int NewNumberDialog::exec()
{
    load();
    return QDialog::exec();
}

void NewNumberDialog::ok()
{
    const int number = m_number->value();
    m_chosen = number;
    if (usedNumbers().contains(number)) {
        MessageBoxService::instance()->messageBox(
            m_taken.arg(number), int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation));
        m_number->setFocus();
        return;
    }
    accept();
}
