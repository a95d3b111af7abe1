#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;
class OptionFrame;
class QPushButton;
class QRadioButton;
class QWidget;

// Pieces the job, job defaults and loading defaults dialogs share.
namespace JobFormParts
{

// An option frame holding one option button per caption, indexed from 0 and
// named optionName + index; the buttons are returned through options.
OptionFrame *createOptionFrame(QWidget *parent, const QString &objectName, const QString &caption,
    const QString &optionName, const QStringList &captions, QList<QRadioButton *> *options = nullptr,
    int columns = 1);
// The picture buttons OK and Cancel (an icon, the name for accessibility).
QPushButton *createOkButton(QWidget *parent);
QPushButton *createCancelButton(QWidget *parent);
// The Help picture button, with its tool tip.
QPushButton *createHelpButton(QWidget *parent);

// Throws a concurrency DbError unless the table still holds the row whose
// key column has the value: a save that changed nothing would otherwise
// not notice that the row was removed meanwhile.
void requireRow(
    DbConnection &connection, const QString &table, const QString &keyColumn, const QVariant &key);

} // namespace JobFormParts
