#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <type_traits>

// Creates objects by ProgID ("KorvelActiveX.KorvelDataSource"), the way a
// host creates a control or class by name without linking its header. A
// library registers its factories when it loads (KORVEL_REGISTER_CLASS).
// ProgIDs match without regard to case.
class ObjectRegistry
{
public:
    using Factory = std::function<QObject *(QObject *parent)>;

    static ObjectRegistry &instance();

    void registerFactory(const QString &progId, Factory factory);
    bool contains(const QString &progId) const;
    // The new object, or nullptr when no factory has that ProgID.
    QObject *create(const QString &progId, QObject *parent = nullptr) const;
    QStringList progIds() const;

private:
    ObjectRegistry() = default;
    mutable QMutex m_mutex;
    QHash<QString, Factory> m_factories; // keyed by the lower-case ProgID
};

namespace ObjectRegistryDetail
{
struct Registrar {
    Registrar(const QString &progId, ObjectRegistry::Factory factory)
    {
        ObjectRegistry::instance().registerFactory(progId, std::move(factory));
    }
};

// Widgets take a QWidget parent, other classes a QObject one; a template so
// that only the branch that fits the class is compiled.
template<typename Class> QObject *create(QObject *parent)
{
    if constexpr (std::is_base_of_v<QWidget, Class>)
        return new Class(qobject_cast<QWidget *>(parent));
    else
        return new Class(parent);
}
} // namespace ObjectRegistryDetail

// Registers Class under "KorvelActiveX.<Class>"; Class needs a constructor
// taking its parent (a QWidget for widgets, else a QObject).
#define KORVEL_REGISTER_CLASS(Class)                                                                         \
    static const ObjectRegistryDetail::Registrar korvelRegistrar##Class(                                     \
        QStringLiteral("KorvelActiveX." #Class), &ObjectRegistryDetail::create<Class>)
