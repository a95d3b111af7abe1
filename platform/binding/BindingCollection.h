#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class RecordSet;

// Binds properties of objects (controls, pages) to columns of a record set's
// current row. A bound property is a Q_PROPERTY with a NOTIFY signal:
//  - when the record set opens or its current row moves (and once when a
//    property is bound), every bound property is set from the row;
//  - when a property notifies, its value is written into the column of the
//    current row, but only when it really differs from what the row holds;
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
    // or the property cannot be written or does not notify.
    bool add(QObject *object, const QString &propertyName, const QString &column);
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
};
