#pragma once

#include "OTagGroup.h"
#include "platform/opc/OpcServerInterface.h"

#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <atomic>
#include <map>
#include <memory>

class OpcGroup;

// The server object of one client: its groups, its browse position in the
// document's item tree and its last update time. Creating one counts a live
// object for the exit question; so does each of its groups.
class OpcServer : public OpcServerInterface, public std::enable_shared_from_this<OpcServer>
{
public:
    static std::shared_ptr<OpcServer> create();
    ~OpcServer() override;

    // The time recorded at start-up, reported by status().
    static QDateTime startTime();
    static void recordStartTime();
    // Number of live server objects in the process.
    static int liveCount();

    // True when another group of this object than `except` has exactly
    // that name.
    bool isGroupNameInUse(const QString &name, const OpcGroup *except = nullptr) const;
    std::shared_ptr<std::atomic<qint64>> lastUpdateCell() const { return m_lastUpdate; }

    // OpcServerInterface
    AddGroupResult addGroup(const QString &name, bool active, quint32 requestedUpdateRate,
        quint32 clientHandle, std::optional<qint32> timeBias, std::optional<float> percentDeadband,
        quint32 locale) override;
    GroupResult groupByName(const QString &name) override;
    Opc::ServerStatus status() override;
    Opc::HResult removeGroup(quint32 serverHandle, bool force) override;
    Opc::StringResult errorString(Opc::HResult error, quint32 locale) override;
    // Clients find their groups by name instead.
    Opc::HResult createGroupEnumerator(quint32) override { return Opc::E_NOTIMPL; }
    Opc::HResult setLocaleId(quint32 locale) override;
    quint32 localeId() override { return Opc::LocaleSystemDefault; }
    QList<quint32> availableLocaleIds() override { return { Opc::LocaleSystemDefault }; }
    Opc::StringResult commonErrorString(Opc::HResult error) override;
    Opc::HResult setClientName(const QString &) override { return Opc::S_OK; }
    Opc::PropertiesResult queryAvailableProperties(const QString &itemId) override;
    Opc::PropertyValuesResult itemProperties(
        const QString &itemId, const QList<quint32> &propertyIds) override;
    Opc::LookupResult lookupItemIds(const QString &itemId, const QList<quint32> &propertyIds) override;
    quint32 queryOrganization() override { return Opc::Hierarchical; }
    Opc::HResult changeBrowsePosition(quint32 direction, const QString &name) override;
    Opc::StringsResult browseItemIds(quint32 browseType, const QString &filter, quint16 dataTypeFilter,
        quint32 accessRightsFilter) override;
    Opc::StringResult itemId(const QString &itemDataId) override;
    Opc::StringsResult browseAccessPaths(const QString &) override { return { Opc::E_NOTIMPL, {} }; }
    // The server never asks its clients to shut down: the sinks are only
    // kept until they are released.
    Opc::AdviseResult adviseShutdown(std::shared_ptr<OpcShutdownCallback> sink) override;
    Opc::HResult unadviseShutdown(quint32 cookie) override;

    OpcServer();

private:
    GroupPtr position() const;

    mutable QMutex m_lock; // groups and browse position
    std::map<quint32, std::shared_ptr<OpcGroup>> m_groups; // server handle -> group
    QList<GroupPtr> m_browsePath; // from the root down to the position
    std::shared_ptr<std::atomic<qint64>> m_lastUpdate;

    QMutex m_shutdownLock; // the IOPCShutdown sinks
    std::map<quint32, std::shared_ptr<OpcShutdownCallback>> m_shutdownSinks;
    quint32 m_nextShutdownCookie = 1;
};
