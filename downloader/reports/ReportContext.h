#pragma once

#include "common/TextDescriptor.h"

#include <QString>
#include <memory>

class KorvelDataSource;
class Operator;
class RecordSet;

// What every account report reads besides its own data group: the printing
// form's own data source, the account text, the partition count and panel
// revision read when the form was given its account, the logged-in
// operator, the one text descriptor the builders reconfigure, and the
// lookups several reports share (vocabulary, bus device names, zone places).
class ReportContext
{
public:
    explicit ReportContext(KorvelDataSource *dataSource, Operator *currentOperator = nullptr);
    ~ReportContext();

    KorvelDataSource *dataSource() const { return m_dataSource; }
    Operator *currentOperator() const { return m_operator; }
    void setCurrentOperator(Operator *op) { m_operator = op; }
    QString accountText() const { return m_accountText; }
    int partitionCount() const { return m_partitionCount; }
    int panelRevision() const { return m_panelRevision; }
    TextDescriptor &textDescriptor() { return *m_descriptor; }

    // The report window caption: the design caption, " For Account #" and
    // the account.
    QString caption(const QString &designCaption) const;

    // Configures the descriptor and loads the account's vocabulary (spoken
    // words when wide, keypad display otherwise). A failure shows error 75
    // and leaves the descriptor without a vocabulary (every text then reads
    // "%UNDEFINED%").
    void loadUserTextTable(bool wide, int descriptorWidth, int maxDescriptorCount);
    // A stored panel text decoded; empty for Null or empty.
    QString decode(const QVariant &stored);

    // The name of the account's bus module with this DeviceID, or "ID not
    // found in Bus Device list" (none or several); sets analogDeviceFlag()
    // when the module is an analog one. Leaves the selection on BusModules.
    QString busDeviceText(const QString &deviceId);
    bool analogDeviceFlag() const { return m_analogDeviceFlag; }

    // The place of a zone: a panel or card input, a bus module's input, an
    // analog device, or the RF id with its device type.
    QString zoneLocationText(int sensorType, const QString &sensorId, int deviceType, int zoneFunction);
    // The user text of the bus module with this DeviceId, decoded; empty when
    // it has none.
    QString busModuleUserText(const QString &deviceId);

private:
    KorvelDataSource *m_dataSource;
    Operator *m_operator;
    QString m_accountText;
    int m_partitionCount = 0;
    int m_panelRevision = 0;
    std::unique_ptr<TextDescriptor> m_descriptor;
    bool m_analogDeviceFlag = false;
};
