/*
 * Shows a small fixed-size message box on top of other windows during start-up. It is built for a
 * program that is not yet running its event loop: a changed message is painted at once, and the
 * position is worked out anew at each showing.
 */
#include "frmStartupSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{
// 3150 x 825 twips at 15 twips per pixel.
constexpr int splashWidth = 210;
constexpr int splashHeight = 55;
} // namespace

frmStartupSplash::frmStartupSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmStartupSplash"));
    // Keeps the splash from taking the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(splashWidth, splashHeight);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblMessage"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFrameShape(QFrame::Panel);
    m_label->setFrameShadow(QFrame::Raised);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
}

frmStartupSplash::~frmStartupSplash() = default;

QString frmStartupSplash::message() const
{
    return m_label->text();
}

void frmStartupSplash::setMessage(const QString &message)
{
    m_label->setText(message);
    if (isVisible())
        repaint();
}

void frmStartupSplash::showEvent(QShowEvent *event)
{
    // There may be no screen, and then the position stays as it is. With a free area of 1920 x
    // 1040 at the origin, the top left corner lands at 855, 492.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QWidget::showEvent(event);
}
