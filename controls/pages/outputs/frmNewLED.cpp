#include "frmNewLED.h"

#include "SlotProposal.h"
#include "controls/inputs/NumberTranslator.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
const QString IndexField = QStringLiteral("LEDindex");

QSet<int> usedNumbers(const RecordSet *rows)
{
    QSet<int> used;
    for (const QVariant &value : AccountValues::column(rows, IndexField)) {
        if (!value.isNull())
            used.insert(value.toInt());
    }
    return used;
}
} // namespace

frmNewLED::frmNewLED(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_number(new NumberTranslator(this))
    , m_ok(new QPushButton(QStringLiteral("Ok"), this))
{
    setWindowTitle(QStringLiteral("ADD NEW"));
    m_number->setObjectName(QStringLiteral("ntrLED"));
    auto *label = new QLabel(QStringLiteral("&LED Number:"), this);
    label->setBuddy(m_number->textBox());
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &frmNewLED::ok);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_number);
    layout->addWidget(m_ok);
    setTabOrder(m_number->textBox(), m_ok);
}

void frmNewLED::load()
{
    m_number->setMin(std::min(m_min, m_number->min()));
    m_number->setMax(std::max(m_max, m_min));
    m_number->setMin(m_min);
    // The lowest number from LEDMin that no LED holds; a full range shows the last.
    const int proposal
        = SlotProposal::lowestFree(usedNumbers(m_rows), m_min, std::max(m_max, m_min)).value_or(m_max);
    m_number->setValue(proposal);
    m_ok->setFocus();
}

int frmNewLED::exec()
{
    load();
    return QDialog::exec();
}

void frmNewLED::ok()
{
    const int number = m_number->value();
    m_newLED = number;
    if (usedNumbers(m_rows).contains(number)) {
        MessageBoxService::instance()->messageBox(
            QStringLiteral("LED number %1 has already been assigned.").arg(number),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation));
        m_number->setFocus();
        return;
    }
    accept();
}

void frmNewLED::reject()
{
    // Closing the window is "Ok": the number is checked all the same.
    ok();
}
