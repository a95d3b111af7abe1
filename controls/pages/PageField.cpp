/*
 * Builds the description of one page field from the table catalog and turns it into a grid column.
 * A declaration starts at a factory such as customer(), grid() or unbound() and chains setters
 * that change the field and return it; a later call overrides an earlier one, except that rules
 * and row locks add up. An unknown table or column, or a range outside the type, throws while the
 * page is being declared. typedText() applies the character, case and padding settings, and
 * gridColumn() copies what the grid needs into a GridColumn.
 */
#include "PageField.h"

#include "common/FilterValidator.h"
#include "common/FilterValidatorUC.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/TextDescriptor.h"
#include "schema/TableCatalog.h"

#include <stdexcept>

namespace
{

// Does not return, so callers can use the pointer they tested right after the call.
[[noreturn]] void declarationError(const QString &message)
{
    throw std::invalid_argument(message.toStdString());
}

PageField::Kind kindOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Flag:
        return PageField::Kind::CheckBox;
    case ColumnKind::Byte:
    case ColumnKind::Integer:
    case ColumnKind::Word:
    case ColumnKind::Long:
        return PageField::Kind::Number;
    case ColumnKind::PanelText:
        return PageField::Kind::DescriptorText;
    case ColumnKind::DeviceId:
        return PageField::Kind::HexDeviceId;
    case ColumnKind::DateTime:
    case ColumnKind::Date:
        return PageField::Kind::Date;
    case ColumnKind::Time:
        return PageField::Kind::Time;
    case ColumnKind::Text:
    case ColumnKind::Digits:
    case ColumnKind::Memo:
        break;
    }
    // Text, Digits and Memo end here, as does a kind the switch does not list.
    return PageField::Kind::Text;
}

std::pair<int, int> rangeOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Flag:
        // A flag stores true as -1, hence the range from -1 to 0.
        return { -1, 0 };
    case ColumnKind::Byte:
        return { 0, 255 };
    case ColumnKind::Integer:
        return { -32768, 32767 };
    case ColumnKind::Word:
        return { 0, 65535 };
    default:
        // Long takes the whole int range; for text and date kinds this means no limit.
        return { INT_MIN, INT_MAX };
    }
}

const QString &memberTable(const QString &member)
{
    static const QString customer = QStringLiteral("tblCustomer");
    static const QString system = QStringLiteral("tblSystem");
    static const QString partition = QStringLiteral("tblPartition");
    if (member == QLatin1String("Customer"))
        return customer;
    if (member == QLatin1String("System"))
        return system;
    // Whatever is not Customer or System is taken as the partition table.
    return partition;
}

PageField bound(const QString &member, const QString &property, const QString &column)
{
    // grid() sets property to the column name, so the page's own property name must be written
    // afterwards.
    PageField f = PageField::grid(memberTable(member), column);
    f.property = property;
    f.member = member;
    return f;
}

} // namespace

PageField PageField::fromCatalog(const QString &table, const QString &column)
{
    const TableDef *def = TableCatalog::table(table);
    if (!def)
        declarationError(QStringLiteral("unknown table %1 (column %2)").arg(table, column));
    const ColumnDef *col = def->column(column);
    if (!col)
        declarationError(QStringLiteral("unknown column %1.%2").arg(table, column));
    PageField f;
    f.table = def->name;
    f.column = col->name;
    f.property = col->name;
    f.kind = kindOf(col->kind);
    // Kept apart from kind, which as() or values() may replace: a flag shown as a list is still
    // known as a flag.
    f.isFlag = col->kind == ColumnKind::Flag;
    f.nullable = col->nullable;
    // A panel text is limited by its words (its descriptor's count), not by
    // the width of the stored descriptor list: the typed text is not cut.
    if (col->isText() && col->kind != ColumnKind::PanelText)
        f.maxLength = col->size;
    const auto [low, high] = rangeOf(col->kind);
    // The type's limits stay as they are while range() narrows minimum and maximum.
    f.typeMinimum = low;
    f.typeMaximum = high;
    // The catalog has no ranges: a number may hold what its kind holds.
    f.minimum = low;
    f.maximum = high;
    return f;
}

PageField PageField::customer(const QString &property, const QString &column)
{
    return bound(QStringLiteral("Customer"), property, column);
}

PageField PageField::system(const QString &property, const QString &column)
{
    return bound(QStringLiteral("System"), property, column);
}

PageField PageField::partition(const QString &property, const QString &column)
{
    return bound(QStringLiteral("Partition"), property, column);
}

PageField PageField::customer(
    const QString &property, const QString &column, const QString &label, const QString &menuCode)
{
    // The setters return a reference to the temporary, which is copied into the result before it
    // ends.
    return customer(property, column).label(label).tip(menuCode);
}

PageField PageField::system(
    const QString &property, const QString &column, const QString &label, const QString &menuCode)
{
    return system(property, column).label(label).tip(menuCode);
}

PageField PageField::partition(
    const QString &property, const QString &column, const QString &label, const QString &menuCode)
{
    return partition(property, column).label(label).tip(menuCode);
}

PageField PageField::grid(const QString &table, const QString &column)
{
    return fromCatalog(table, column);
}

PageField PageField::unbound(const QString &property, Kind kind)
{
    // No catalog lookup takes place: table and column stay unset and the limits start at 0 to 255.
    PageField f;
    f.property = property;
    f.kind = kind;
    f.minimum = 0;
    f.maximum = 255;
    return f;
}

std::pair<int, int> PageField::kindRange(const QString &table, const QString &column)
{
    const PageField f = fromCatalog(table, column);
    // Gives what the column's type can hold, not a narrower range that a page has declared.
    return { f.typeMinimum, f.typeMaximum };
}

PageField &PageField::label(const QString &text)
{
    labelText = text;
    return *this;
}

PageField &PageField::as(Kind k)
{
    kind = k;
    return *this;
}

PageField &PageField::range(int min, int max)
{
    // For a Byte column range(1, 99) passes, while range(1, 300) throws because 300 is above 255;
    // the test comes first, so a refused range changes nothing.
    if (min > max || min < typeMinimum || max > typeMaximum)
        declarationError(QStringLiteral("range %1..%2 of %3.%4 is outside its type (%5..%6)")
                             .arg(min)
                             .arg(max)
                             .arg(table, column)
                             .arg(typeMinimum)
                             .arg(typeMaximum));
    minimum = min;
    maximum = max;
    return *this;
}

PageField &PageField::scale(float by, const QString &displayFormat)
{
    factor = by;
    format = displayFormat;
    return *this;
}

PageField &PageField::step(int by)
{
    increment = by;
    return *this;
}

PageField &PageField::values(const QList<GridValueItem> &entries)
{
    // The list also sets the kind, so among values(), options(), popup() and as() the last call
    // decides.
    kind = Kind::ValueList;
    items = entries;
    return *this;
}

PageField &PageField::options(const QList<GridValueItem> &entries)
{
    kind = Kind::Options;
    items = entries;
    return *this;
}

PageField &PageField::popup(const QList<GridValueItem> &entries)
{
    kind = Kind::PopupList;
    items = entries;
    return *this;
}

PageField &PageField::length(int characters)
{
    maxLength = characters;
    return *this;
}

PageField &PageField::tip(const QString &menuCode)
{
    toolTip = menuCode;
    return *this;
}

PageField &PageField::locked(bool on)
{
    isLocked = on;
    return *this;
}

PageField &PageField::chars(const QString &set, LetterCase letters)
{
    charSet = set;
    letterCase = letters;
    return *this;
}

PageField &PageField::pad(int width)
{
    padWidth = width;
    return *this;
}

PageField &PageField::rule(const PageRule &r)
{
    // Rules add up; when two have the same kind, findRule() returns the one added first.
    rules << r;
    return *this;
}

PageField &PageField::whenUnoffered(Unoffered policy)
{
    unoffered = policy;
    return *this;
}

PageField &PageField::checkedBy(Check c)
{
    check = std::move(c);
    return *this;
}

PageField &PageField::bindAs(const QByteArray &controlProperty)
{
    boundProperty = controlProperty;
    return *this;
}

PageField &PageField::width(int pixels)
{
    columnWidth = pixels;
    return *this;
}

PageField &PageField::placed(QWidget *own)
{
    control = own;
    return *this;
}

PageField &PageField::refusalCancels(bool on)
{
    // Stored in the opposite sense: true here means that a refusal does not keep the cell.
    refusalKeepsCell = !on;
    return *this;
}

bool PageField::hasRule(PageRule::Kind k) const
{
    return findRule(k) != nullptr;
}

const PageRule *PageField::findRule(PageRule::Kind k) const
{
    for (const PageRule &r : rules) {
        // The pointer leads into this field's own list, so it must not be kept once a rule is
        // added or the field is gone.
        if (r.kind == k)
            return &r;
    }
    return nullptr;
}

std::optional<QString> PageField::typedText(const QString &typed, bool showError) const
{
    QString text = typed;
    // The characters are checked first, then letters are raised, then zeros are added, so the
    // padding is never tested against the set.
    if (!charSet.isEmpty()) {
        bool ok = false;
        if (letterCase == LetterCase::UpperCase) {
            FilterValidatorUC validator;
            validator.setCharSet(charSet);
            ok = validator.isValid(text, showError);
            text = text.toUpper();
        } else {
            FilterValidator validator;
            validator.setCharSet(charSet);
            ok = validator.isValid(text, showError);
        }
        if (!ok)
            return std::nullopt;
    } else if (letterCase == LetterCase::UpperCase) {
        text = text.toUpper();
    }
    // With a width of 4, 7A becomes 007A. An empty text stays empty so that a cell can be cleared,
    // and a longer text is not cut.
    if (padWidth > 0 && !text.isEmpty() && text.size() < padWidth)
        text = text.rightJustified(padWidth, QLatin1Char('0'));
    return text;
}

std::optional<QString> PageField::typedText(const QString &typed, QString *error) const
{
    // The validator is told to show no error; the refusal text goes back through error if the
    // caller gave one.
    std::optional<QString> text = typedText(typed, false);
    if (!text && error)
        *error = General::errorBoxText(
            KorvelError::codeOf(CommonError::InvalidCharacter.number), FilterValidator::errorText(charSet));
    return text;
}

PageField PageField::shown(const QString &caption, RowText text)
{
    // Has no column behind it: the text comes from the function and the field is locked.
    PageField f;
    f.labelText = caption;
    f.isLocked = true;
    f.computedText = std::move(text);
    return f;
}

PageField &PageField::computed(RowText text)
{
    computedText = std::move(text);
    return *this;
}

PageField &PageField::editedThrough(const QString &field)
{
    // A name here makes gridColumn() leave the column's own field empty.
    storedField = field;
    return *this;
}

PageField &PageField::lockedWhen(RowTest test, const QColor &background)
{
    // Each call adds a lock with its own background, so panelText() can add one to locks already
    // declared.
    rowLocks << RowLock { std::move(test), background };
    return *this;
}

PageField &PageField::backgroundInRow(RowColour colour)
{
    rowBackground = std::move(colour);
    return *this;
}

PageField &PageField::converted(GridColumn::DisplayFunction shown, GridColumn::ParseFunction typed)
{
    display = std::move(shown);
    parse = std::move(typed);
    return *this;
}

PageField &PageField::panelText(Vocabulary vocabulary)
{
    kind = Kind::DescriptorText;
    // The vocabulary function is asked at each call, so a descriptor that becomes available later
    // is picked up.
    display = [vocabulary](const QVariant &stored) -> QString {
        if (stored.isNull() || stored.toString().isEmpty())
            return {};
        TextDescriptor *descriptor = vocabulary();
        // Without a descriptor the stored list is shown undecoded.
        if (!descriptor)
            return stored.toString();
        // This overwrites the descriptor's contents, as parse does with the typed text, so nothing
        // may count on them between calls.
        descriptor->setTextDescriptorList(stored.toString());
        return descriptor->text();
    };
    parse = [vocabulary](const QString &typed, QString *) -> std::optional<QVariant> {
        // An emptied cell gives a null value to store, while the std::nullopt below refuses the
        // entry.
        if (typed.isEmpty())
            return QVariant();
        TextDescriptor *descriptor = vocabulary();
        if (!descriptor || !descriptor->hasVocabulary())
            return std::nullopt;
        descriptor->setText(typed);
        try {
            const QString list = descriptor->textDescriptorList();
            return list.isEmpty() ? QVariant() : QVariant(list);
        } catch (const KorvelError &) {
            // The descriptor has named the word it lacks.
            return std::nullopt;
        }
    };
    // The row number is not looked at: without a vocabulary the field is locked in all rows, since
    // parse would refuse any words typed.
    return lockedWhen([vocabulary](int) {
        const TextDescriptor *descriptor = vocabulary();
        return !descriptor || !descriptor->hasVocabulary();
    });
}

PageField &PageField::editedInDialog(GridColumn::DialogFunction dialog)
{
    dialogEdit = std::move(dialog);
    return *this;
}

PageField &PageField::refusalTitle(const QString &title)
{
    refusalBoxTitle = title;
    return *this;
}

PageField &PageField::checkedInRow(RowCheck check)
{
    rowCheck = std::move(check);
    return *this;
}

PageField &PageField::afterWrite(AfterWrite after)
{
    afterWriteRow = std::move(after);
    return *this;
}

PageField &PageField::itemsInRow(RowItems entries)
{
    rowItems = std::move(entries);
    return *this;
}

PageField &PageField::tipInRow(RowText tip)
{
    rowTip = std::move(tip);
    return *this;
}

PageField &PageField::hidden(bool on)
{
    hiddenColumn = on;
    return *this;
}

PageField &PageField::typedNumbers(bool on)
{
    typedNumbersTaken = on;
    return *this;
}

PageField &PageField::sortsByKey(bool on)
{
    keySorted = on;
    return *this;
}

GridColumn PageField::gridColumn() const
{
    // A computed column, or one edited through another, has no field of its own.
    const QString field = computedText || !storedField.isEmpty() ? QString() : column;
    GridColumn c = GridColumn::text(labelText, field, maxLength);
    // Replaces the kind given by text(), which built the column.
    c.kind = kind;
    c.locked = isLocked;
    c.items = items;
    c.unoffered = unoffered;
    c.nullable = nullable;
    c.width = columnWidth;
    c.refusalKeepsCell = refusalKeepsCell;
    c.typedNumbers = typedNumbersTaken;
    c.display = display;
    c.parse = parse;
    c.refusalTitle = refusalBoxTitle;
    c.dialog = dialogEdit;
    c.sortsByKey = keySorted;
    if (!charSet.isEmpty() || padWidth > 0 || letterCase == LetterCase::UpperCase) {
        // The copy lets the function outlive this field, which may be gone when the grid calls it.
        const PageField self = *this;
        c.typedText = [self](const QString &typed, QString *error) { return self.typedText(typed, error); };
    }
    return c;
}
