/*
 * Lays three labels in one row, the middle one holding the data name, and centres the window
 * whenever it is shown.
 */
#include "frmValidating.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

frmValidating::frmValidating(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_name(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Data Validation"));
    setModal(false);
    // A note while the page validates: it must not take the focus from the field being checked.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont type = font();
    type.setPointSizeF(9.75);
    auto *layout = new QHBoxLayout(this);
    auto *validating = new QLabel(QStringLiteral("Validating"), this);
    auto *wait = new QLabel(QStringLiteral("data please wait....."), this);
    for (QLabel *label : { validating, m_name, wait }) {
        label->setFont(type);
        layout->addWidget(label);
    }
    // Stands until setValidateName replaces it; the text lives only in this label, which
    // validateName reads back.
    m_name->setText(QStringLiteral("Panel"));
}

QString frmValidating::validateName() const
{
    return m_name->text();
}

void frmValidating::setValidateName(const QString &name)
{
    m_name->setText(name);
}

void frmValidating::showEvent(QShowEvent *event)
{
    // The base handler goes first because QDialog may place the window itself; the move below then
    // has the last word. The available geometry leaves out space the desktop reserves, such as a
    // task bar.
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
