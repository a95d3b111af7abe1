/*
 * Supplies the dialogs with ready-made option frames and picture buttons, and with a check that a
 * row still exists. The widget functions return objects owned by the given parent, with object
 * names set and no signals connected, so each dialog wires up its own behaviour. requireRow stands
 * apart: it only queries the database and reports through an exception.
 */
#include "JobFormParts.h"

#include "controls/inputs/OptionFrame.h"
#include "platform/db/DbConnection.h"
#include "platform/ui/StandardIcons.h"
#include "schema/TableCatalog.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>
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
    // Rounds up, so a last column that is not full still has room. With 5 captions in 2 columns
    // this gives 3 rows, and index 3 lands in row 0 of column 1: options run down a column before
    // the next one starts. columns must be at least 1; with no captions the loop never divides by
    // the zero rows.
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

constexpr int HelpPictureSize = 16;

QPushButton *pictureButton(
    QWidget *parent, QStyle::StandardPixmap pixmap, const QString &name, const QString &objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setIcon(StandardIcons::icon(pixmap));
    // The button shows no text, so the name has to reach screen readers and the tool tip
    // separately.
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

QPushButton *createOkButton(QWidget *parent)
{
    return pictureButton(parent, QStyle::SP_DialogOkButton, QObject::tr("OK"), QStringLiteral("cmdOk"));
}

// The style's help picture reads as "expand" in some themes: a question mark
// in a circle says Help in any.
QIcon helpIcon()
{
    QPixmap picture(HelpPictureSize, HelpPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x4e, 0x79));
    // Inset by one pixel on each side, leaving the smoothed edge of the circle inside the picture.
    painter.drawEllipse(picture.rect().adjusted(1, 1, -1, -1));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(HelpPictureSize - 5);
    painter.setFont(font);
    // The pen was switched off for the circle's outline; text is drawn with the pen, so it needs
    // one again.
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("?"));
    // Painting has to finish before the pixmap is copied into the icon.
    painter.end();
    return QIcon(picture);
}

QPushButton *createHelpButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("cmdHelp"));
    button->setIcon(helpIcon());
    button->setAccessibleName(QObject::tr("Help"));
    button->setToolTip(QObject::tr("Help"));
    return button;
}

QPushButton *createCancelButton(QWidget *parent)
{
    return pictureButton(
        parent, QStyle::SP_DialogCancelButton, QObject::tr("Cancel"), QStringLiteral("cmdCancel"));
}

// Table and column names cannot be bound as parameters, so they come quoted from the catalog,
// which must know the table; only the key is bound. Any count but 1 throws, which includes a null
// key, as SQL's = matches no row with it.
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
