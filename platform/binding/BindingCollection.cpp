/*
 * Keeps object properties and the columns of a record set's current row in step. Opening the set
 * or moving its row runs loadAll(), which sets the properties through load(); a property's notify
 * signal reaches onNotified() through its relay, which writes the column and then reloads the
 * other properties bound to it. Each direction can set off the other, and the comparison in
 * sameValue() together with the loading and m_writing flags ends the cycle. A binding is known by
 * its heap address to its relay and its lambdas, so release() has to run before one is erased.
 */
#include "BindingCollection.h"

#include "EditRequest.h"
#include "platform/db/RecordSet.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QMetaProperty>

Q_LOGGING_CATEGORY(lcBinding, "korvel.binding")

// Receives one bound property's change notification.
class BindingRelay : public QObject
{
    Q_OBJECT
public:
    BindingRelay(BindingCollection *owner, BindingCollection::Binding *binding)
        : m_owner(owner)
        , m_binding(binding)
    {
    }
public Q_SLOTS:
    void notified() { m_owner->onNotified(m_binding); }

private:
    // Plain pointers are enough: the binding owns this relay, and the collection clears its
    // bindings before it goes.
    BindingCollection *m_owner;
    BindingCollection::Binding *m_binding;
};

// One property tied to one column, with what has to be undone when the tie ends.
struct BindingCollection::Binding {
    // Turns null when the object is destroyed; load() and onNotified() test it before they touch
    // the property.
    QPointer<QObject> object;
    QMetaProperty property;
    QString column;
    std::unique_ptr<BindingRelay> relay;
    QMetaObject::Connection notifyConnection;
    QMetaObject::Connection destroyedConnection;
    // 0 means that no handler is registered.
    int editHandler = 0;
    // True while load() sets the property; a reload caused by another change to the same column
    // skips this binding meanwhile.
    bool loading = false;
};

namespace
{

QMetaProperty findProperty(const QObject *object, const QString &name)
{
    // From the most derived class up, so that a control's own "enabled" or
    // "font" wins over the one it inherits.
    const QMetaObject *meta = object->metaObject();
    for (int i = meta->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty p = meta->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return {};
}

// The column's form of a property value.
QVariant toColumn(const QVariant &value)
{
    // A valid date further down becomes the start of its day and an invalid one Null; types other
    // than these two pass unchanged.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;
    // Date columns hold date-times.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? QVariant(value.toDate().startOfDay()) : QVariant();
    return value;
}

// The property's form of a column value; Null becomes the type's empty value.
QVariant toProperty(const QVariant &value, const QMetaProperty &property)
{
    const QMetaType type = property.metaType();
    // Tested before Null, because a QVariant property can hold the Null itself.
    if (type.id() == QMetaType::QVariant)
        return value;
    // A QVariant made from the type alone holds its default: 0 for an int property, an empty text
    // for a QString.
    if (value.isNull())
        return QVariant(type);
    if (type.id() == QMetaType::Bool)
        return value.toBool();
    if (type.id() == QMetaType::QDate) {
        // The time of day is dropped; a value that gives no valid date-time is tried as a plain
        // date.
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? dateTime.date() : value.toDate();
    }
    QVariant converted = value;
    if (converted.convert(type))
        return converted;
    // A value that cannot be converted shows as the empty value, just as Null does.
    return QVariant(type);
}

// Decides whether a notification is a real change. The order of the tests matters: Null first,
// then text, then numbers, then QVariant's own comparison. A text "5" equals the number 5 because
// both read "5", while "5.0" does not; a Null column and a written 0 differ, so the 0 is stored.
bool sameValue(const QVariant &column, const QVariant &written)
{
    if (column.isNull() || written.isNull()) {
        // An empty text over a Null column is no change.
        const bool emptyColumn
            = column.isNull() || (column.typeId() == QMetaType::QString && column.toString().isEmpty());
        const bool emptyWritten
            = written.isNull() || (written.typeId() == QMetaType::QString && written.toString().isEmpty());
        return emptyColumn && emptyWritten;
    }
    if (column.typeId() == QMetaType::QString || written.typeId() == QMetaType::QString)
        return column.toString() == written.toString();
    // Numbers are compared by value, so an integer 3 from the row equals a double 3.0 from a
    // control.
    bool okA = false, okB = false;
    const double a = column.toDouble(&okA);
    const double b = written.toDouble(&okB);
    if (okA && okB)
        return a == b;
    return column == written;
}

} // namespace

BindingCollection::BindingCollection(QObject *parent)
    : QObject(parent)
{
}

BindingCollection::~BindingCollection()
{
    // Runs while the members still stand, since the edit handlers and the destroyed lambdas hold
    // this pointer.
    clear();
}

void BindingCollection::setRecordSet(RecordSet *recordSet)
{
    // The old record set may live on; without this its row moves would go on triggering loads
    // here.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_recordSet = recordSet;
    if (recordSet) {
        m_connections << connect(recordSet, &RecordSet::opened, this, &BindingCollection::loadAll);
        m_connections << connect(recordSet, &RecordSet::currentChanged, this, &BindingCollection::loadAll);
        m_connections << connect(
            recordSet, &RecordSet::valueChanged, this, &BindingCollection::onValueChanged);
    }
    // With a null, closed or empty record set this does nothing, and the properties keep the
    // values they last had.
    loadAll();
}

RecordSet *BindingCollection::recordSet() const
{
    return m_recordSet;
}

bool BindingCollection::add(QObject *object, const QString &propertyName, const QString &column)
{
    if (!object)
        return false;
    const QMetaProperty property = findProperty(object, propertyName);
    if (!property.isValid() || !property.isWritable()) {
        qCWarning(lcBinding) << "cannot bind" << object << propertyName
                             << "(no such property, or not writable)";
        return false;
    }
    auto binding = std::make_unique<Binding>();
    Binding *b = binding.get();
    b->object = object;
    b->property = property;
    b->column = column;
    // The notify signal is known only at run time, as a QMetaMethod, and connecting one takes a
    // slot's QMetaMethod rather than a lambda. One relay for each binding also tells onNotified()
    // which property changed.
    b->relay = std::make_unique<BindingRelay>(this, b);
    if (property.hasNotifySignal()) {
        const int slot = b->relay->metaObject()->indexOfSlot("notified()");
        b->notifyConnection = QObject::connect(
            object, property.notifySignal(), b->relay.get(), b->relay->metaObject()->method(slot));
    }
    // The binding is looked up by its own address, not by object, because the QPointer is already
    // null when destroyed is emitted.
    b->destroyedConnection = connect(object, &QObject::destroyed, this, [this, b] {
        for (auto it = m_bindings.begin(); it != m_bindings.end(); ++it) {
            if (it->get() == b) {
                release(b);
                m_bindings.erase(it);
                return;
            }
        }
    });
    const QString name = QString::fromLatin1(property.name());
    // The handler hears requests for the object's other properties too and answers true to them,
    // so that it restricts only the bound one.
    b->editHandler = EditRequest::addHandler(object, [this, name](QObject *, const QString &asked) {
        if (asked.compare(name, Qt::CaseInsensitive) != 0)
            return true;
        return allowsEdit();
    });
    // Moving the unique_ptr leaves the Binding where it is, so b and the copies held by the relay
    // and the lambdas stay valid.
    m_bindings.push_back(std::move(binding));
    load(b);
    return true;
}

// Cuts everything that could still call back with this binding's address, but does not delete it:
// the caller erases it from m_bindings afterwards.
void BindingCollection::release(Binding *b)
{
    QObject::disconnect(b->notifyConnection);
    disconnect(b->destroyedConnection);
    if (b->editHandler)
        EditRequest::removeHandler(b->editHandler);
    b->editHandler = 0;
}

void BindingCollection::remove(QObject *object, const QString &propertyName)
{
    for (auto it = m_bindings.begin(); it != m_bindings.end();) {
        Binding *b = it->get();
        const bool match = b->object == object
            && (propertyName.isEmpty()
                || QString::fromLatin1(b->property.name()).compare(propertyName, Qt::CaseInsensitive) == 0);
        if (match) {
            release(b);
            // erase() returns the following element, so the iterator advances by hand only when
            // nothing was removed.
            it = m_bindings.erase(it);
        } else {
            ++it;
        }
    }
}

void BindingCollection::clear()
{
    for (auto &b : m_bindings)
        release(b.get());
    m_bindings.clear();
}

// A property that is not bound here gives false as well, so false alone does not prove a two-way
// binding.
bool BindingCollection::isLoadOnly(QObject *object, const QString &propertyName) const
{
    for (const auto &b : m_bindings) {
        if (b->object == object
            && QString::fromLatin1(b->property.name()).compare(propertyName, Qt::CaseInsensitive) == 0)
            return !b->property.hasNotifySignal();
    }
    return false;
}

int BindingCollection::count() const
{
    return int(m_bindings.size());
}

bool BindingCollection::hasCurrentRow() const
{
    return m_recordSet && m_recordSet->isOpen() && !m_recordSet->isBOF() && !m_recordSet->isEOF();
}

// Read-only refuses first, even without a record set; an open record set standing before its first
// or after its last row refuses too.
bool BindingCollection::allowsEdit() const
{
    if (m_readOnly)
        return false;
    // With no record set, or one not yet open, there is nothing to protect.
    if (!m_recordSet || !m_recordSet->isOpen())
        return true;
    return hasCurrentRow();
}

void BindingCollection::loadAll()
{
    if (!hasCurrentRow())
        return;
    // A binding may go away while another one loads (a page reacting to a value).
    QList<Binding *> bindings;
    // Plain pointers are collected because a load may change m_bindings, which would invalidate an
    // iterator over it.
    for (auto &b : m_bindings)
        bindings << b.get();
    // A counter rather than a flag: load() raises it again for each binding, and isLoading() has
    // to stay true between them.
    ++m_loadDepth;
    for (Binding *b : bindings) {
        // Only addresses are compared, so a binding deleted meanwhile is never dereferenced.
        const bool stillBound
            = std::any_of(m_bindings.begin(), m_bindings.end(), [b](const auto &p) { return p.get() == b; });
        if (stillBound)
            load(b);
    }
    --m_loadDepth;
}

void BindingCollection::load(Binding *b)
{
    if (!b->object || !hasCurrentRow())
        return;
    QVariant value;
    try {
        // Read before the loading marks are set, so a failed read can return without resetting
        // them; the property then keeps its old value.
        value = m_recordSet->value(b->column);
    } catch (const DbError &error) {
        qCWarning(lcBinding) << "cannot read column" << b->column << ":" << error.text();
        return;
    }
    b->loading = true;
    ++m_loadDepth;
    // The write may make the property notify at once and so enter onNotified(), which normally
    // finds the row's value unchanged and stops.
    b->property.write(b->object, toProperty(value, b->property));
    --m_loadDepth;
    b->loading = false;
}

void BindingCollection::onNotified(Binding *b)
{
    // Without a current row, or when read-only, the object keeps its new value but the column is
    // not touched.
    if (!b->object || !hasCurrentRow() || m_readOnly)
        return;
    // The property is read back in its column form, so that both sides of the comparison have the
    // same shape: a checked box compares as -1.
    const QVariant written = toColumn(b->property.read(b->object));
    try {
        const QVariant current = m_recordSet->value(b->column);
        if (sameValue(current, written))
            return;
        // Makes onValueChanged() ignore the valueChanged signals of this write; the other
        // properties are reloaded below instead. The catch block resets it too, or later changes
        // from elsewhere would be ignored.
        m_writing = true;
        m_recordSet->setValue(b->column, written);
        m_writing = false;
    } catch (const DbError &error) {
        m_writing = false;
        qCWarning(lcBinding) << "cannot write column" << b->column << ":" << error.text();
        Q_EMIT writeFailed(b->column, error.text());
        return;
    }
    // The other properties of the column show what was written (the UL 864
    // switch of one page reaches every page bound in this collection).
    QList<Binding *> others;
    for (auto &other : m_bindings) {
        // The notifying property is left out, since it already shows the value, and so is one
        // whose load is under way, which would otherwise be entered a second time.
        if (other.get() != b && !other->loading && other->column.compare(b->column, Qt::CaseInsensitive) == 0)
            others << other.get();
    }
    for (Binding *other : others) {
        const bool stillBound = std::any_of(
            m_bindings.begin(), m_bindings.end(), [other](const auto &p) { return p.get() == other; });
        if (stillBound)
            load(other);
    }
}

void BindingCollection::onValueChanged(int column)
{
    // Only changes made outside onNotified() pass here.
    if (m_writing || !m_recordSet)
        return;
    // Someone else changed a bound column of the current row: show it.
    const QString name = m_recordSet->fieldName(column);
    // Chosen before the first load, because setting a property can run code that alters
    // m_bindings.
    QList<Binding *> affected;
    for (auto &b : m_bindings) {
        if (b->column.compare(name, Qt::CaseInsensitive) == 0 && !b->loading)
            affected << b.get();
    }
    for (Binding *b : affected)
        load(b);
}

#include "BindingCollection.moc"
