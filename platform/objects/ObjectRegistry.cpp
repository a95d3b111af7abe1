/*
 * Maps lower-cased ProgIDs to factories in one table for the whole process, guarded by a mutex;
 * registering a ProgID again replaces its factory.
 */
#include "ObjectRegistry.h"

ObjectRegistry &ObjectRegistry::instance()
{
    // Built on first use, so registrars running during static initialisation find it ready.
    static ObjectRegistry registry;
    return registry;
}

void ObjectRegistry::registerFactory(const QString &progId, Factory factory)
{
    QMutexLocker lock(&m_mutex);
    m_factories.insert(progId.toLower(), std::move(factory));
}

bool ObjectRegistry::contains(const QString &progId) const
{
    QMutexLocker lock(&m_mutex);
    return m_factories.contains(progId.toLower());
}

QObject *ObjectRegistry::create(const QString &progId, QObject *parent) const
{
    Factory factory;
    {
        // Only the copying is locked: the mutex is not recursive, and a factory may itself call
        // the registry.
        QMutexLocker lock(&m_mutex);
        factory = m_factories.value(progId.toLower());
    }
    return factory ? factory(parent) : nullptr;
}

QStringList ObjectRegistry::progIds() const
{
    QMutexLocker lock(&m_mutex);
    return m_factories.keys();
}
