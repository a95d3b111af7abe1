/*
 * Draws a small picture of an LED board: positions in two rows, each with a three-colour lamp
 * group and a caption. The public calls set the title and captions and then go through light,
 * which redraws every lamp group so that at most one is lit. Positions count from 1, while the
 * label arrays count from 0.
 */
#include "LEDBoardPreview.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace
{
constexpr int LampSize = 14;

QPixmap lampsPixmap(bool lit)
{
    const qreal ratio = 1.0;
    // With a lamp size of 14 the picture is 50 by 16. The circles start at x = 1, 18 and 35, and
    // the last ends at 49, which leaves a pixel at the edge for the outline.
    QPixmap pixmap(3 * LampSize + 8, LampSize + 2);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colours[3] = { lit ? QColor(0, 255, 0) : Qt::black, lit ? QColor(255, 255, 0) : Qt::black,
        lit ? QColor(255, 0, 0) : Qt::black };
    for (int i = 0; i < 3; ++i) {
        painter.setPen(QPen(Qt::darkGray, 1));
        painter.setBrush(colours[i]);
        painter.drawEllipse(QRectF(1 + i * (LampSize + 3), 1, LampSize, LampSize));
    }
    return pixmap;
}
} // namespace

LEDBoardPreview::LEDBoardPreview(QWidget *parent)
    : QGroupBox(parent)
{
    setObjectName(QStringLiteral("fraBoard"));
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < Positions; ++i) {
        m_lamps[std::size_t(i)] = new QLabel(this);
        m_labels[std::size_t(i)] = new QLabel(this);
        m_labels[std::size_t(i)]->setAlignment(Qt::AlignCenter);
        // This is the pixmap's width, so a column keeps its size while its caption is empty.
        m_labels[std::size_t(i)]->setMinimumWidth(3 * LampSize + 8);
        m_lamps[std::size_t(i)]->setAlignment(Qt::AlignCenter);
        const int column = i % 4;
        // Top row: lamps, then the label; bottom row: the label over the lamps.
        if (i < 4) {
            grid->addWidget(m_lamps[std::size_t(i)], 0, column);
            grid->addWidget(m_labels[std::size_t(i)], 1, column);
        } else {
            grid->addWidget(m_labels[std::size_t(i)], 2, column);
            grid->addWidget(m_lamps[std::size_t(i)], 3, column);
        }
    }
    // Fills every lamp label with a pixmap, so it has to follow the loop that creates them.
    showDark();
}

QString LEDBoardPreview::label(int position) const
{
    if (position < 1 || position > Positions)
        return {};
    return m_labels[std::size_t(position - 1)]->text();
}

void LEDBoardPreview::light(int position)
{
    m_lit = position;
    // Position 0 matches no index, since i + 1 starts at 1, and so turns all groups dark.
    for (int i = 0; i < Positions; ++i)
        m_lamps[std::size_t(i)]->setPixmap(lampsPixmap(i + 1 == position));
}

void LEDBoardPreview::showDark()
{
    setTitle(QStringLiteral("LED Board 1"));
    for (QLabel *label : m_labels)
        label->clear();
    light(0);
}

void LEDBoardPreview::showLamp(int lampNumber)
{
    setTitle(QStringLiteral("LED Board %1").arg(boardOf(lampNumber)));
    for (QLabel *label : m_labels)
        label->clear();
    // A lamp number of 0 or less still sets the title from boardOf, but leaves all captions empty
    // and all lamps dark.
    if (lampNumber <= 0) {
        light(0);
        return;
    }
    // The result is used as an index without a check, so positionOf must return 1 to Positions for
    // every positive lamp number.
    const int position = positionOf(lampNumber);
    m_labels[std::size_t(position - 1)]->setText(QStringLiteral("LED # %1").arg(lampNumber));
    light(position);
}

void LEDBoardPreview::lightFirstOnly()
{
    // Starts at index 1, so the first position keeps its caption, and the title stays as well.
    for (int i = 1; i < Positions; ++i)
        m_labels[std::size_t(i)]->clear();
    light(1);
}
