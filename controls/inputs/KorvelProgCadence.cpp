#include "KorvelProgCadence.h"

#include "platform/objects/ObjectRegistry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

KORVEL_REGISTER_CLASS(KorvelProgCadence);

namespace {
// Twips at 15 to the pixel: boxes 255 square, 360 apart, rows 600 apart,
// the first at (240, 480); the control 3180 x 2715.
constexpr int BoxSize = 17;
constexpr int BoxPitch = 24;
constexpr int RowPitch = 40;
constexpr int FirstX = 16;
constexpr int FirstY = 32;
} // namespace

KorvelProgCadence::KorvelProgCadence(QWidget *parent)
    : QWidget(parent), m_frame(new QGroupBox(QStringLiteral("Programmable cadence"), this))
{
    for (int row = 0; row < 4; ++row) {
        const int y = FirstY + row * RowPitch;
        auto *first = new QLabel(QString::number(row * 8 + 1), m_frame);
        first->move(FirstX, y - 16);
        auto *last = new QLabel(QString::number(row * 8 + 8), m_frame);
        last->move(FirstX + 7 * BoxPitch, y - 16);
        for (int column = 0; column < 8; ++column) {
            const int i = row * 8 + column;
            auto *box = new QCheckBox(m_frame);
            box->setGeometry(FirstX + column * BoxPitch, y, BoxSize, BoxSize);
            box->setObjectName(QStringLiteral("chkStep%1").arg(i + 1));
            connect(box, &QCheckBox::toggled, this, [this, i] { boxChanged(i); });
            m_boxes << box;
        }
    }
    resize(212, 181);
}

int KorvelProgCadence::byteValue(int k) const
{
    int value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (m_boxes.at(8 * (k - 1) + bit)->isChecked())
            value |= 1 << bit;
    }
    return value;
}

void KorvelProgCadence::setByteValue(int k, int value)
{
    if (k < 1 || k > 4)
        return;
    for (int bit = 0; bit < 8; ++bit)
        m_boxes.at(8 * (k - 1) + bit)->setChecked((value & (1 << bit)) != 0);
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

void KorvelProgCadence::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame->setGeometry(0, 0, width(), height());
}
