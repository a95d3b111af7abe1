#include "JobFormParts.h"

#include "controls/inputs/OptionFrame.h"
#include "platform/db/DbConnection.h"
#include "schema/TableCatalog.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace JobFormParts
{

OptionFrame *createOptionFrame(QWidget *parent, const QString &objectName, const QString &caption,
    const QString &optionName, const QStringList &captions, QList<QRadioButton *> *options, int columns)
{
    auto *frame = new OptionFrame(parent);
    frame->setObjectName(objectName);
    frame->setCaption(caption);
    auto *grid = new QGridLayout(frame);
    const int rows = int((captions.size() + columns - 1) / columns);
    for (int i = 0; i < captions.size(); ++i) {
        auto *option = new QRadioButton(captions.at(i), frame);
        option->setObjectName(optionName + QString::number(i));
        OptionFrame::setOptionIndex(option, i);
        grid->addWidget(option, i % rows, i / rows);
        if (options)
            options->append(option);
    }
    return frame;
}

namespace
{

QPushButton *pictureButton(
    QWidget *parent, QStyle::StandardPixmap pixmap, const QString &name, const QString &objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setIcon(QApplication::style()->standardIcon(pixmap));
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

QPushButton *createOkButton(QWidget *parent)
{
    return pictureButton(parent, QStyle::SP_DialogOkButton, QObject::tr("OK"), QStringLiteral("cmdOk"));
}

QPushButton *createCancelButton(QWidget *parent)
{
    return pictureButton(
        parent, QStyle::SP_DialogCancelButton, QObject::tr("Cancel"), QStringLiteral("cmdCancel"));
}

QString updateFailedText()
{
    return QStringLiteral("Error updating the database.\nAll changes will be lost.");
}

void requireRow(DbConnection &connection, const QString &table, const QString &keyColumn, const QVariant &key)
{
    const TableDef *def = TableCatalog::table(table);
    const QVariant rows
        = connection.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                .arg(TableCatalog::quoted(def->name), def->quotedColumn(keyColumn)),
            { key });
    if (rows.toInt() != 1)
        throw DbError(DbErrorClass::Concurrency,
            QStringLiteral("The row of %1 was deleted by another process.").arg(def->name));
}

} // namespace JobFormParts
