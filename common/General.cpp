/*
 * Shows numbered errors and supplies helpers for record sets, forms, names and text. The showError
 * overloads narrow down to showErrorCode, which formats the message and hands it to the
 * message-box service. Copying a record depends on column facts cached per thread, and the form
 * helpers walk the child widgets. The panel functions answer from one shared name table.
 */
#include "General.h"

#include "KorvelErrors.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "platform/db/TableInfo.h"
#include "platform/ui/MessageBoxService.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

namespace General
{

// The number is a signed offset from the application base, so a code below the base shows as
// negative: 0x80004005 gives -246267. The text is filled in last, so a "%1" inside it stays as it
// is.
QString errorBoxText(qint32 code, const QString &text)
{
    return QStringLiteral("Error # %1:  %2").arg(KorvelError::numberOf(quint32(code))).arg(text);
}

int showErrorCode(
    qint32 code, const QString &text, int buttons, const QString &title, const QString &helpFile, int context)
{
    return MessageBoxService::instance()->messageBox(
        errorBoxText(code, text), buttons, title, helpFile, context);
}

int showError(
    int number, const QString &text, int buttons, const QString &title, const QString &helpFile, int context)
{
    return showErrorCode(KorvelError::codeOf(number), text, buttons, title, helpFile, context);
}

int showError(ErrorName name, int buttons, const QString &title, const QString &helpFile, int context)
{
    // Goes through KorvelError's one-argument constructor, which asserts that the name has a fixed
    // text. A name without one needs the overload that takes a text.
    return showError(KorvelError(name), buttons, title, helpFile, context);
}

int showError(ErrorName name, const QString &text, int buttons, const QString &title, const QString &helpFile,
    int context)
{
    return showError(name.number, text, buttons, title, helpFile, context);
}

int showError(
    const KorvelError &error, int buttons, const QString &title, const QString &helpFile, int context)
{
    return showErrorCode(error.code(), error.text(), buttons, title, helpFile, context);
}

int showError(
    const std::exception &error, int buttons, const QString &title, const QString &helpFile, int context)
{
    return showError(KorvelError::from(error), buttons, title, helpFile, context);
}

namespace
{

// The defaults describe a column the table does not list, such as a computed one: it counts as
// updatable and its type is not checked.
struct FieldInfo {
    bool known = false;
    bool updatable = true;
    int typeId = 0;
};

// What the update table says about its columns: their types, and which is
// the automatic number (never copied). Read once per connection and table.
const QHash<QString, FieldInfo> &tableFields(const RecordSet &set)
{
    // One cache per thread needs no lock. An entry is kept for the life of the thread, so column
    // changes made later are not seen.
    static thread_local QHash<QString, QHash<QString, FieldInfo>> cache;
    static const QHash<QString, FieldInfo> none;
    const QString table = set.updateTable();
    DbConnection connection = set.connection();
    // Without a table name or an open connection nothing can be looked up. Every column then
    // counts as unknown, and the copy goes ahead without type checks.
    if (table.isEmpty() || !connection.isOpen())
        return none;
    // The same table name can occur in several databases, so connection and database are part of
    // the key. Lower case lets differently written table names share one entry.
    const QString key = connection.database().connectionName() + QLatin1Char('\n')
        + connection.database().databaseName() + QLatin1Char('\n') + table.toLower();
    auto it = cache.find(key);
    if (it == cache.end()) {
        QHash<QString, FieldInfo> fields;
        const TableInfo info = TableInfo::read(connection, table);
        for (const TableInfo::Column &column : info.columns) {
            FieldInfo field;
            field.known = true;
            field.typeId = column.type.id();
            field.updatable = !column.autoNumber;
            fields.insert(column.name.toLower(), field);
        }
        it = cache.insert(key, fields);
    }
    return *it;
}

} // namespace

void copyRecordFields(const RecordSet &source, RecordSet &destination)
{
    if (source.fieldCount() != destination.fieldCount())
        throw KorvelError(
            CommonError::FieldMismatch, QStringLiteral("Source recordset field count <> destination."));
    const QHash<QString, FieldInfo> &sourceFields = tableFields(source);
    const QHash<QString, FieldInfo> &destinationFields = tableFields(destination);
    for (int column = 0; column < source.fieldCount(); ++column) {
        const QString name = source.fieldName(column);
        // The lookup comes before the skip test, so a name the destination lacks throws even for
        // an automatic number.
        const int target = destination.fieldIndex(name);
        if (target < 0)
            throw DbError(DbErrorClass::Other,
                QStringLiteral("Item cannot be found in the collection corresponding to "
                               "the requested name or ordinal."));
        const FieldInfo from = sourceFields.value(name.toLower());
        const FieldInfo to = destinationFields.value(destination.fieldName(target).toLower());
        // The source table decides when it knows the column; the destination's entry counts only
        // otherwise. An automatic number in the source is therefore skipped even where the
        // destination has a plain number.
        const bool updatable = from.known ? from.updatable : to.updatable;
        if (!updatable)
            continue;
        // Types are compared only when both tables know the column. Skipped columns have already
        // left the loop, so their types may differ.
        if (from.known && to.known && from.typeId != to.typeId)
            throw KorvelError(
                CommonError::FieldMismatch, QStringLiteral("Source recordset field type <> destination."));
        destination.setValue(target, source.value(column));
    }
}

namespace
{

// A widget that is an inner part of a composite control, managed by it.
bool isInnerPart(const QWidget *widget)
{
    // Qt gives its internal widgets names starting with "qt_". A scroll area's viewport is among
    // them and is skipped itself, but the controls inside it are still visited, because
    // findChildren returns descendants at every depth.
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return true;
    const QWidget *parent = widget->parentWidget();
    return parent
        && (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent)
            || qobject_cast<const QTabBar *>(parent));
}

bool isInsideScrollAreaFrame(const QWidget *widget, const QWidget *form)
{
    // A scroll area's bars sit in its own containers; the widgets it scrolls
    // sit in its viewport and are the form's controls.
    for (const QWidget *w = widget->parentWidget(); w && w != form; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("qt_scrollarea_hcontainer")
            || w->objectName() == QLatin1String("qt_scrollarea_vcontainer"))
            return true;
    }
    return false;
}

void setControlsEnabled(QWidget *form, bool enabled)
{
    if (!form)
        return;
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Child windows such as dialogs keep their own state. Inner parts need no call of their
        // own, since Qt disables and enables children along with their parent.
        if (widget->isWindow() || isInnerPart(widget) || isInsideScrollAreaFrame(widget, form))
            continue;
        widget->setEnabled(enabled);
    }
}

} // namespace

void disableControls(QWidget *form)
{
    setControlsEnabled(form, false);
}

void enableControls(QWidget *form)
{
    // Sets every control without remembering earlier states, so a control that was already off
    // before disableControls is on afterwards. Callers must switch such controls off again.
    setControlsEnabled(form, true);
}

Qt::CursorShape setHourglass(QWidget *form)
{
    if (!form)
        return Qt::ArrowCursor;
    // A form without a cursor of its own would report the one inherited from its parent. Returning
    // the arrow instead lets setMousePointer recognise this case and bring the inheritance back.
    const Qt::CursorShape previous
        = form->testAttribute(Qt::WA_SetCursor) ? form->cursor().shape() : Qt::ArrowCursor;
    form->setCursor(Qt::WaitCursor);
    return previous;
}

void setMousePointer(QWidget *form, Qt::CursorShape shape)
{
    if (!form)
        return;
    // The arrow stands for "no cursor of its own": unsetting it makes the form follow its parent
    // again, which setting an arrow would prevent.
    if (shape == Qt::ArrowCursor)
        form->unsetCursor();
    else
        form->setCursor(shape);
}

int classifyJetError(const QList<DbError> &errors)
{
    // List order decides, not severity: other, duplicate, locked gives AlreadyExists.
    for (const DbError &error : errors) {
        if (error.errorClass() == DbErrorClass::Locked)
            return Locked;
        if (error.errorClass() == DbErrorClass::Duplicate)
            return AlreadyExists;
    }
    return OtherFailure;
}

int classifyJetError(const DbError &error)
{
    return classifyJetError(QList<DbError> { error });
}

QString shortenComputerName(const QString &name)
{
    if (name.size() <= MaxComputerNameLength)
        return name;
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    // 8 characters, the "~" and 3 hash bytes written as 6 digits make exactly 15, the limit. A
    // 15-character name is kept, while one of 16 comes out as 15.
    return name.left(8) + QLatin1Char('~') + QString::fromLatin1(hash.left(3).toHex().toUpper());
}

QString localComputerName()
{
    return shortenComputerName(QSysInfo::machineHostName());
}

namespace
{

// The single list behind both the support check and the names: a type added here is accepted by
// isSupportedPanelType and gets revision texts as well.
const QHash<int, QString> &panelNames()
{
    static const QHash<int, QString> names = {
        { 13, QStringLiteral("Korvel Fire") },
        { 15, QStringLiteral("Korvel Norwen") },
        { 16, QStringLiteral("Korvel Commercial") },
        { 17, QStringLiteral("Korvel Norwen 250") },
        { 21, QStringLiteral("Korvel Commercial 500") },
        { 22, QStringLiteral("Korvel Fire 500") },
        { 23, QStringLiteral("Korvel Fire 132") },
        { 24, QStringLiteral("Korvel Commercial 132") },
        { 25, QStringLiteral("Korvel Fire 1000") },
    };
    return names;
}

} // namespace

bool isSupportedPanelType(int panelType)
{
    return panelNames().contains(panelType);
}

QString panelTypeName(int panelType)
{
    return panelNames().value(panelType);
}

QString panelRevisionText(int panelType, int panelRevision)
{
    if (!isSupportedPanelType(panelType))
        return QStringLiteral("Unknown");
    switch (panelRevision) {
    case 1:
        return QStringLiteral("Beta");
    case 2:
        return QStringLiteral("1.1");
    case 3:
        return QStringLiteral("1.3");
    case 4:
        return QStringLiteral("1.4");
    case 5:
        return QStringLiteral("1.5");
    case 6:
        return QStringLiteral("1.6");
    default:
        return QString();
    }
}

QString replaceChar(QString &text, const QString &test, const QString &replacement)
{
    // Checked before the replacement, so text is unchanged when this throws. Size counts UTF-16
    // units, so a character outside the basic plane counts as two and is refused.
    if (test.size() != 1 || replacement.size() != 1)
        throw KorvelError(CommonError::ReplaceCharLength);
    text.replace(test.at(0), replacement.at(0), Qt::CaseSensitive);
    return text;
}

qint32 hexToLong(const QString &text)
{
    // toUInt alone would also take a "0x" prefix or a sign, so the pattern decides first which
    // characters are accepted.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    if (!hex.match(text).hasMatch())
        throw KorvelError::fromCode(KorvelError::TypeMismatch, QStringLiteral("Type mismatch"));
    bool ok = false;
    // Read as unsigned because values from "80000000" up do not fit a signed 32-bit number; the
    // cast below turns that one into -2147483648.
    const quint32 value = text.toUInt(&ok, 16);
    if (!ok)
        throw KorvelError::fromCode(KorvelError::TypeMismatch, QStringLiteral("Type mismatch"));
    return qint32(value);
}

void waitSeconds(int seconds)
{
    // A monotonic clock: the wait is right across midnight and clock changes.
    QElapsedTimer elapsed;
    elapsed.start();
    // Whole seconds, rounded: the wait ends half a second early at most.
    const qint64 target = qMax<qint64>(0, qint64(seconds) * 1000 - 500);
    do {
        // Other handlers, including the caller's own, can run inside this loop, so state the
        // caller relies on may have changed when the wait returns.
        QEventLoop loop;
        const qint64 remaining = qMax<qint64>(0, target - elapsed.elapsed());
        // The cap keeps the delay within int however long the wait is. For 150 seconds the target
        // is 149500 ms, reached in rounds of about 60000, 60000 and 29500.
        QTimer::singleShot(int(qMin<qint64>(remaining, 60000)), &loop, &QEventLoop::quit);
        loop.exec();
    } while (elapsed.elapsed() < target);
}

} // namespace General
