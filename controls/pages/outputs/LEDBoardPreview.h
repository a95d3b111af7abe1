#pragma once

#include <QGroupBox>
#include <array>

class QLabel;

// One LED board as the operator sees it: eight lamp positions in two rows
// of four, each three lamps (green, yellow, red) with a label (under the
// top row's lamps, over the bottom row's). One position at most is lit;
// the frame's caption names the board.
class LEDBoardPreview : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int Positions = 8;

    explicit LEDBoardPreview(QWidget *parent = nullptr);

    // Lamp n of a module: board (n + 7) div 8, position (n - 1) mod 8 + 1
    // lit and labelled "LED # n". Lamp 0 shows board 0, all dark.
    void showLamp(int lampNumber);
    // The board as before any LED is shown: every position dark, every
    // label empty, captioned "LED Board 1" (whichever board a row showed).
    void showDark();
    // Position 1 lit and the others dark and unlabelled; the caption and
    // position 1's label stay as they were.
    void lightFirstOnly();

    // 1..8, or 0 when every position is dark.
    int litPosition() const { return m_lit; }
    QString label(int position) const;

    static int boardOf(int lampNumber) { return (lampNumber + 7) / 8; }
    static int positionOf(int lampNumber) { return (lampNumber - 1) % 8 + 1; }

private:
    void light(int position);

    std::array<QLabel *, Positions> m_lamps {};
    std::array<QLabel *, Positions> m_labels {};
    int m_lit = 0;
};
