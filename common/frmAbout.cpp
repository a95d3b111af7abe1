/*
 * Builds the About box and opens a system information program from it. The constructor takes one
 * ProgramInfo snapshot and turns it into labels, so later changes to the program's data do not
 * reach an open dialog. OK closes the box; System Info leaves it open and tries the programs in
 * systemInfoPrograms() order, ending in a message box if none was started. The widgets are
 * children of the dialog, which deletes them.
 */
#include "frmAbout.h"

#include "General.h"
#include "ProgramInfo.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcAbout, "korvel.about")

namespace
{
// The width of the About texts, in pixels.
constexpr int TextWidth = 340;
} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    const ProgramInfo info = ProgramInfo::current();
    setWindowTitle(QStringLiteral("About ") + info.title);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    // A program that set no window icon still gets a picture, the style's computer symbol.
    const QIcon programIcon = QApplication::windowIcon().isNull()
        ? style()->standardIcon(QStyle::SP_ComputerIcon)
        : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(32, 32));

    m_title = new QLabel(info.title, this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    // Scales from the label's own font, so the title follows the desktop's font size: 10 points
    // become 14.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_title->setFont(titleFont);
    // Each arg() fills the lowest marker left, so the major number must come first: 2 and 5 give
    // "Version 2.5".
    m_version = new QLabel(QStringLiteral("Version %1.%2").arg(info.major).arg(info.minor), this);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_build = new QLabel(QStringLiteral("Build %1").arg(info.revision), this);
    m_build->setObjectName(QStringLiteral("lblBuild"));
    m_description = new QLabel(info.description, this);
    m_description->setObjectName(QStringLiteral("lblDescription"));
    m_description->setWordWrap(true);
    m_description->setMinimumWidth(TextWidth);
    m_disclaimer = new QLabel(
        QStringLiteral("Warning: This computer program is protected by copyright law and international "
                       "treaties. Unauthorized reproduction or distribution of this program, or any "
                       "portion of it, may result in severe civil and criminal penalties, and will be "
                       "prosecuted to the maximum extent possible under the law."),
        this);
    m_disclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    m_disclaimer->setWordWrap(true);
    WindowFit::fitWrappedLabel(m_disclaimer, TextWidth);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Without this the button would become the default while it has the focus; now Enter still
    // presses OK.
    sysInfo->setAutoDefault(false);

    auto *texts = new QVBoxLayout;
    texts->addWidget(m_title);
    texts->addWidget(m_version);
    texts->addWidget(m_build);
    texts->addWidget(m_description);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(sysInfo);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_disclaimer, 1);
    bottom->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    WindowFit::fixedDialog(this);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(sysInfo, &QPushButton::clicked, this, &frmAbout::startSysInfo);
}

frmAbout::~frmAbout() = default;

// The order is the preference: startSysInfo() stops at the first name it finds.
QStringList frmAbout::systemInfoPrograms()
{
    return { QStringLiteral("hardinfo"), QStringLiteral("kinfocenter") };
}

void frmAbout::startSysInfo()
{
    for (const QString &name : systemInfoPrograms()) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            continue;
        // Started detached, so the program keeps running after this dialog and even the
        // application have ended.
        if (QProcess::startDetached(program, {}))
            return;
        qCWarning(lcAbout) << "could not start" << program;
        // Only a missing program leads on to the next name. One that is found but does not start
        // ends the search, and the user gets the message below.
        break;
    }
    MessageBoxService::instance()->messageBox(unavailableText(), MessageBoxService::OkOnly);
}
