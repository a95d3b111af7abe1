/*
 * Holds what the reports of one account share and turns stored ids and texts into printable ones.
 * The constructor reads the account's number and counts once; loadUserTextTable() must then
 * succeed before decode() or busModuleUserText() can give real words. The lookups filter the data
 * source's own record sets, so they change the selection that other users of those sets see. One
 * descriptor serves all decoding, and each decode replaces its previous text.
 */
#include "ReportContext.h"

#include "ReportTexts.h"
#include "SourceRows.h"
#include "common/BusDeviceData.h"
#include "common/General.h"
#include "common/KorvelErrors.h"
#include "common/Operator.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReports, "korvel.reports")

namespace
{

using SourceRows::intOf;

const QString NotInBusList = QStringLiteral("ID not found in Bus Device list");

} // namespace

ReportContext::ReportContext(KorvelDataSource *dataSource, Operator *currentOperator)
    : m_dataSource(dataSource)
    , m_operator(currentOperator)
    , m_descriptor(std::make_unique<TextDescriptor>())
{
    m_accountText = dataSource->accountNumber();
    // The counts are optional: if reading them throws, the failure is logged, values not yet read
    // stay 0 and the context can still be used. The account number is read outside this block, so
    // an exception there leaves the constructor.
    try {
        if (RecordSet *system = dataSource->System(); system && system->recordCount() > 0) {
            system->moveFirst();
            m_partitionCount = quint8(system->value(QStringLiteral("PartitionCount")).toInt());
        }
        if (RecordSet *customer = dataSource->Customer(); customer && customer->recordCount() > 0)
            m_panelRevision = qint16(customer->value(QStringLiteral("PanelRevision")).toInt());
    } catch (const std::exception &error) {
        qCWarning(lcReports) << "reading the account's counts failed:" << error.what();
    }
}

ReportContext::~ReportContext() = default;

QString ReportContext::caption(const QString &designCaption) const
{
    return designCaption + QStringLiteral(" For Account #") + m_accountText;
}

void ReportContext::loadUserTextTable(bool wide, int descriptorWidth, int maxDescriptorCount)
{
    // The same width and count are needed again in the failure path below, so keep both places in
    // step.
    m_descriptor->setDescriptorWidth(descriptorWidth);
    m_descriptor->setMaxDescriptorCount(quint8(maxDescriptorCount));
    m_descriptor->setSpecialDescriptorDelimiter(QStringLiteral("%"));
    try {
        m_descriptor->setConnection(m_dataSource->connection());
        RecordSet *customer = m_dataSource->Customer();
        // Thrown only to reach the handler below, so a missing customer ends like any other failed
        // load: logged, shown to the user, and with an empty descriptor.
        if (!customer || customer->recordCount() == 0)
            throw std::runtime_error("no customer row");
        m_descriptor->buildTextRecordSet(customer->value(QStringLiteral("PanelType")).toInt(),
            customer->value(QStringLiteral("PanelRevision")).toInt(),
            wide ? TextDescriptor::Audio : TextDescriptor::KeypadDisplay);
    } catch (const std::exception &error) {
        qCWarning(lcReports) << "loading the vocabulary failed:" << error.what();
        General::showError(DlError::UserTextTable, General::OkExclamation);
        // Without a vocabulary every decoded text reads "%UNDEFINED%".
        m_descriptor = std::make_unique<TextDescriptor>();
        // The replacement knows nothing of the settings made above. The old descriptor is
        // destroyed, so a reference taken from textDescriptor() before a failed load must not be
        // used afterwards.
        m_descriptor->setDescriptorWidth(descriptorWidth);
        m_descriptor->setMaxDescriptorCount(quint8(maxDescriptorCount));
    }
}

QString ReportContext::decode(const QVariant &stored)
{
    // Returns before touching the descriptor, which therefore still holds the text decoded last.
    if (stored.isNull() || stored.toString().isEmpty())
        return QString(QLatin1String(""));
    m_descriptor->setTextDescriptorList(stored.toString());
    return m_descriptor->text();
}

QString ReportContext::busDeviceText(const QString &deviceId)
{
    // Reset first, so that a failed lookup does not leave the answer for an earlier device. The
    // flag belongs to the latest call and must be read before the next one.
    m_analogDeviceFlag = false;
    RecordSet *modules = m_dataSource->BusModules();
    if (!modules)
        return NotInBusList;
    // An earlier lookup may have left its own filter on this shared set, which would hide the
    // wanted device.
    modules->clearFilter();
    const int column = modules->fieldIndex(QStringLiteral("DeviceID"));
    modules->setFilter(
        [column, deviceId](const RecordSet::Row &row) { return row.value(column).toString() == deviceId; });
    // Two modules with the same id are treated like none, since there is no way to tell which one
    // is meant.
    if (modules->recordCount() != 1)
        return NotInBusList;
    modules->moveFirst();
    // Analog modules are told by capability byte 1 (value 32), as the output
    // mapping editor tells them; no module has that bit in byte 2.
    m_analogDeviceFlag = (intOf(*modules, "CapabilityByte1") & 32) != 0;
    return BusDeviceData::getDeviceName(intOf(*modules, "CapabilityByte1"),
        intOf(*modules, "CapabilityByte2"), intOf(*modules, "CapabilityByte3"),
        intOf(*modules, "CapabilityByte4"), intOf(*modules, "NumberInputs"));
}

QString ReportContext::zoneLocationText(
    int sensorType, const QString &sensorId, int deviceType, int zoneFunction)
{
    // Only type 1 goes on to the id lookups below; the other known types are answered here, and an
    // unknown type gives an empty text.
    switch (sensorType) {
    case 2:
        return QStringLiteral("Analog Device");
    case 0:
    case 3:
        return sensorId + QStringLiteral("-RF ") + ReportTexts::rfDeviceTypeText(deviceType, zoneFunction);
    case 1:
        break;
    default:
        return QString(QLatin1String(""));
    }

    // The panel's own inputs and the two card positions have fixed ids,
    // matched exactly (case included).
    static const QStringList fixedIds = [] {
        // Ids 000000 to 000017 in hexadecimal, upper case, stored in order, so the index of an id
        // equals its value.
        QStringList ids;
        for (int i = 0; i <= 0x17; ++i)
            ids.append(QStringLiteral("%1").arg(i, 6, 16, QLatin1Char('0')).toUpper());
        return ids;
    }();
    // For example, 00000A is found at index 10 and reads "Dockett 1 input 3". Written as 00000a it
    // is not found (-1) and goes on to the bus module lookup as unit 0.
    const int fixed = fixedIds.indexOf(sensorId);
    if (fixed >= 0 && fixed <= 6)
        return QStringLiteral("Panel input ") + QString::number(fixed + 1);
    if (fixed == 7)
        return QStringLiteral("Panel Smoke");
    if (fixed >= 8 && fixed <= 15)
        return QStringLiteral("Dockett 1 input ") + QString::number(fixed - 7);
    if (fixed >= 16)
        return QStringLiteral("Dockett 2 input ") + QString::number(fixed - 15);
    if (sensorId == QLatin1String("000020"))
        return QStringLiteral("Panel NAC");

    // A bus module's input: the unit is the id without its last three
    // digits, the input index its last two.
    bool unitOk = false;
    bool inputOk = false;
    // Both parts are hexadecimal: 00120A gives unit 1 and input index 10. The third digit from the
    // end is used by neither. An id of three digits or fewer leaves no unit digits, so the
    // conversion fails and the device stays "not found".
    const int unit = sensorId.left(std::max<qsizetype>(0, sensorId.size() - 3)).toInt(&unitOk, 16);
    const int input = sensorId.right(2).toInt(&inputOk, 16);
    QString device = QStringLiteral("Bus device not found");
    if (RecordSet *modules = m_dataSource->BusModules(); modules && unitOk) {
        modules->clearFilter();
        const int column = modules->fieldIndex(QStringLiteral("UnitNumber"));
        modules->setFilter(
            [column, unit](const RecordSet::Row &row) { return row.value(column).toInt() == unit; });
        // As in busDeviceText(), the unit must match exactly one module. The filter stays on the
        // set afterwards.
        if (modules->recordCount() == 1) {
            modules->moveFirst();
            device = ReportTexts::eightDigitId(modules->value(QStringLiteral("DeviceID")).toString())
                + QLatin1Char(' ')
                + BusDeviceData::getDeviceName(intOf(*modules, "CapabilityByte1"),
                    intOf(*modules, "CapabilityByte2"), intOf(*modules, "CapabilityByte3"),
                    intOf(*modules, "CapabilityByte4"), intOf(*modules, "NumberInputs"));
        }
    }
    // Inputs past the eighth are numbered within their group of eight, as
    // the module's groups are: group n, position p reads "n-p".
    const QString number = !inputOk ? QString()
        : input < 8                 ? QString::number(input + 1)
                                    : QStringLiteral("%1-%2").arg(input / 8 + 1).arg(input % 8 + 1);
    // Index 7 reads "8" and index 10 reads "2-3" (10 / 8 + 1 and 10 % 8 + 1). If the last two
    // digits are not hexadecimal, the text ends after "Input ".
    return device + QStringLiteral(" Input ") + number;
}

QString ReportContext::busModuleUserText(const QString &deviceId)
{
    RecordSet *texts = m_dataSource->BusModuleText();
    if (!texts)
        return QString(QLatin1String(""));
    const int column = texts->fieldIndex(QStringLiteral("DeviceId"));
    texts->setFilter(
        [column, deviceId](const RecordSet::Row &row) { return row.value(column).toString() == deviceId; });
    QString result(QLatin1String(""));
    // If several rows match, only the first is used.
    if (texts->recordCount() > 0) {
        texts->moveFirst();
        const QVariant stored = texts->value(QStringLiteral("Text"));
        if (!stored.isNull() && !stored.toString().isEmpty())
            result = decode(stored);
    }
    // Unlike the BusModules lookups, this one removes its filter, so the whole set is selected
    // again for the next reader.
    texts->clearFilter();
    return result;
}
