/*
 * Shows 32 check boxes as four bytes of eight steps, where the first box of a row is the lowest
 * bit. The boxes hold the only copy of the state: byteValue() reads them and setByteValue() writes
 * them. Each change of a box comes back through boxChanged(), which emits the signals of its byte.
 */
#include "KorvelProgCadence.h"

#include "platform/objects/ObjectRegistry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

KORVEL_REGISTER_CLASS(KorvelProgCadence);

KorvelProgCadence::KorvelProgCadence(QWidget *parent)
    : QWidget(parent)
    , m_frame(new QGroupBox(QStringLiteral("Programmable cadence"), this))
{
    // Four rows of eight boxes, each row headed by the numbers of its first and last step.
    auto *grid = new QGridLayout(m_frame);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(QString::number(row * 8 + 1), m_frame), 2 * row, 0, Qt::AlignLeft);
        grid->addWidget(new QLabel(QString::number(row * 8 + 8), m_frame), 2 * row, 7, Qt::AlignLeft);
        for (int column = 0; column < 8; ++column) {
            // Boxes are appended in this order, and the byte methods index by it. Row 1, column 2
            // gives i = 10: step 11, which is bit 2 of byte 2 and worth 4.
            const int i = row * 8 + column;
            auto *box = new QCheckBox(m_frame);
            box->setObjectName(QStringLiteral("chkStep%1").arg(i + 1));
            connect(box, &QCheckBox::toggled, this, [this, i] { boxChanged(i); });
            grid->addWidget(box, 2 * row + 1, column);
            m_boxes << box;
        }
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int KorvelProgCadence::byteValue(int k) const
{
    int value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // k must be 1 to 4, as it is not tested here.
        if (m_boxes.at(8 * (k - 1) + bit)->isChecked())
            value |= 1 << bit;
    }
    return value;
}

void KorvelProgCadence::setByteValue(int k, int value)
{
    if (k < 1 || k > 4)
        return;
    // Each box that changes notifies at once, so listeners can see values in between: going from 0
    // to 5 passes through 1. Bits above the eighth are ignored.
    for (int bit = 0; bit < 8; ++bit)
        m_boxes.at(8 * (k - 1) + bit)->setChecked((value & (1 << bit)) != 0);
    // Notifies once more, even when no box changed.
    notifyByte(k);
}

void KorvelProgCadence::notifyByte(int k)
{
    switch (k) {
    case 1:
        Q_EMIT byte1Changed();
        break;
    case 2:
        Q_EMIT byte2Changed();
        break;
    case 3:
        Q_EMIT byte3Changed();
        break;
    default:
        Q_EMIT byte4Changed();
        break;
    }
}

void KorvelProgCadence::boxChanged(int i)
{
    // Boxes 0 to 7 give byte 1, and 24 to 31 give byte 4.
    const int k = i / 8 + 1;
    notifyByte(k);
    switch (k) {
    case 1:
        Q_EMIT byte1Toggled();
        break;
    case 2:
        Q_EMIT byte2Toggled();
        break;
    case 3:
        Q_EMIT byte3Toggled();
        break;
    default:
        Q_EMIT byte4Toggled();
        break;
    }
}
