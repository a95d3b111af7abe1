#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

// The operator's hands, of either kind: Qt's own events (keys to the focus
// widget of the moment, clicks to a position; see KeyboardInput.h), or real
// input through the X server by xdotool, where the window manager decides
// which window gets it. A test runs its rows with both where it can, so that
// a key the window manager would send elsewhere is seen.
//
// Each returns false when the input had nowhere to go (no focus widget,
// nothing at the position, xdotool failed): use them inside QVERIFY.
class OperatorHands
{
public:
    enum class Through { Qt, X };

    explicit OperatorHands(Through through = Through::Qt)
        : m_through(through)
    {
    }

    Through through() const { return m_through; }
    bool throughX() const { return m_through == Through::X; }

    // Real X input can be given here: the xcb platform, a display, xdotool.
    static bool xAvailable();
    // One xdotool command (a window activated as the window manager would);
    // a failure fails the test.
    static bool xdotool(const QStringList &arguments);

    bool type(const QString &text) const;
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;

    enum class Approach { Direct, PointFirst };
    // PointFirst: the hand rests on the spot before it clicks (a window
    // frame's buttons answer only the one the pointer is over).
    bool click(QPoint global, Approach approach = Approach::Direct) const;

private:
    Through m_through;
};

// Real message boxes while one lives (a box the operator closes by Enter or
// by a click on its button), the fixture's scripted ones again afterwards.
class MessageBoxService;
class RealMessageBoxes
{
public:
    explicit RealMessageBoxes(MessageBoxService *scripted);
    ~RealMessageBoxes();
    RealMessageBoxes(const RealMessageBoxes &) = delete;
    RealMessageBoxes &operator=(const RealMessageBoxes &) = delete;

private:
    MessageBoxService *m_scripted;
};
