#pragma once

#include "PortSettings.h"
#include "platform/base/LogText.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>

class ArchiveReader;
class ArchiveWriter;
class OTagGroup;

// One modem port as the configuration document knows it: its settings (the
// port record of KorvelServer.kvs), its busy flag, its modem re-initialisation
// mark and its item group. The panel link derives its serial port OPort from
// this and installs a factory with ODevice::setPortFactory(); the plain base
// keeps its settings and opens without a line, for a server without a link.
class OPortBase
{
public:
    explicit OPortBase(const QString &name);
    virtual ~OPortBase();
    OPortBase(const OPortBase &) = delete;
    OPortBase &operator=(const OPortBase &) = delete;

    // Lower case, "com" and a number; fixed for the life of the port.
    QString name() const { return m_name; }
    // The name as log lines and log rows show it: a client chooses it, so it
    // is cut to kLogNameLength characters (marked by "...") and its control
    // characters are shown as "?".
    QString logName() const { return logNameOf(m_name); }
    static QString logNameOf(const QString &name);
    static constexpr int kLogNameLength = int(LogText::NameLength);

    // A copy of the settings, and their replacement (the name stays).
    PortSettings settings() const;
    void setSettings(const PortSettings &settings);

    // Set while a job or a call holds the port, and while a client's
    // settings write reconfigures it. takeBusy() sets it unless it was set.
    bool isBusy() const { return m_busy.load(); }
    void setBusy(bool busy) { m_busy.store(busy); }
    bool takeBusy();

    // The modem must be initialised at the next open().
    bool needsInit() const { return m_needsInit.load(); }
    void setNeedsInit(bool needsInit) { m_needsInit.store(needsInit); }

    // The port's items (Account_Number ... HangUp_Redial); none until the
    // document creates them, and none again once the port is deleted.
    std::shared_ptr<OTagGroup> tagGroup() const;
    void setTagGroup(std::shared_ptr<OTagGroup> group);

    // Opens the port with its line settings (and initialises the modem when
    // due); true when it is ready. The plain port has no line and succeeds.
    virtual bool open();
    // Ends the port's work before the document drops it (deleting the port
    // or closing the document): stops its thread, closes its line.
    virtual void shutdown();

    void serialize(ArchiveWriter &archive) const;
    // Reads the port record; the name read replaces the one given at creation.
    void load(ArchiveReader &archive);

    static constexpr quint16 Schema = 1;

private:
    QString m_name;
    mutable QMutex m_lock; // settings and item group
    PortSettings m_settings;
    std::shared_ptr<OTagGroup> m_group;
    std::atomic<bool> m_busy { false };
    std::atomic<bool> m_needsInit { true };
};

using PortPtr = std::shared_ptr<OPortBase>;
