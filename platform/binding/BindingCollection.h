#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class RecordSet;

// Binds properties of objects (controls, pages) to columns of a record set's
// current row. A bound property is a writable Q_PROPERTY; one with a NOTIFY
// signal is bound both ways, one without (a page's limits and set-only
// flags) only receives the column's value:
//  - when the record set opens or its current row moves (and once when a
//    property is bound), every bound property is set from the row;
//  - when a property notifies, its value is written into the column of the
//    current row, but only when it really differs from what the row holds,
//    and the other properties bound to the same column are loaded again;
//  - a bound object's edit requests (EditRequest) are refused while the
//    collection is read-only or the record set has no current row.
// Property names match without regard to case. Yes/No columns receive -1
// for true and 0 for false.
class BindingCollection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

public:
    explicit BindingCollection(QObject *parent = nullptr);
    ~BindingCollection() override;

    // The record set is not owned. Setting another one loads every binding from it.
    void setRecordSet(RecordSet *recordSet);
    RecordSet *recordSet() const;

    // Binds and loads at once. False when the object has no such property,
    // or the property cannot be written.
    bool add(QObject *object, const QString &propertyName, const QString &column);
    // True when the property only receives the column's value.
    bool isLoadOnly(QObject *object, const QString &propertyName) const;
    // True while bound properties are being set from the row (an object can
    // tell a loaded value from an operator's edit).
    bool isLoading() const { return m_loadDepth > 0; }
    // Unbinds one property of the object, or all of them when propertyName is empty.
    void remove(QObject *object, const QString &propertyName = {});
    void clear();
    int count() const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Sets every bound property from the current row.
    void loadAll();

Q_SIGNALS:
    // A value could not be written into its column.
    void writeFailed(const QString &column, const QString &message);

private:
    struct Binding;
    friend class BindingRelay;
    void onNotified(Binding *binding);
    void load(Binding *binding);
    void onValueChanged(int column);
    bool hasCurrentRow() const;
    bool allowsEdit() const;
    void release(Binding *binding);

    QPointer<RecordSet> m_recordSet;
    QList<QMetaObject::Connection> m_connections;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    bool m_readOnly = false;
    bool m_writing = false;
    int m_loadDepth = 0;
};
