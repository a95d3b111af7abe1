/*
 * Converts the five bytes of an output mapping into the state an editor shows and back again.
 * decode() finds the kind, show() resets the state and loads that kind into it, and encode()
 * builds the bytes from the kind that is checked. The device list, page range, current page and
 * enabled boxes are shared by the methods. selectDevice() sets the range and setPage() keeps the
 * page inside it, so a device has to be selected before its page is set.
 */
#include "OutputMapping.h"

#include <algorithm>

namespace
{

// Byte 3 of the kinds that are not a Trannel device, and byte 4 of each
// kind with outputs on byte 3 = 1.
constexpr quint8 OutputKinds = 1;
constexpr quint8 X10Kind = 2;
constexpr quint8 DockettOutputs = 1;
constexpr quint8 PanelOutputs = 2;
constexpr quint8 RadioChannels = 3;
constexpr int OutputHeadOffset = 100;
constexpr int OutputsPerPage = 8;

int bounded(int minimum, int value, int maximum)
{
    // The entries raise a value to their minimum last, as a spin box does
    // when a range is empty.
    return std::max(minimum, std::min(value, maximum));
}

bool hasBoxes(OutputMapping::Kind kind)
{
    return kind == OutputMapping::Kind::PanelOutputs || kind == OutputMapping::Kind::Dockett
        || kind == OutputMapping::Kind::Trannel || kind == OutputMapping::Kind::LongRangeRadio;
}

} // namespace

OutputMapping::Location OutputMapping::decode(const Bytes &bytes)
{
    Location location;
    // Compared as a whole first, before single bytes are given a meaning.
    if (bytes == NoOutput)
        return location;
    // These three bytes are also the id of Trannel device 1, so byte 4 decides: 0, 0, 1, 2, 5 is
    // panel outputs with mask 5, while 0, 0, 1, 4, 5 is page 4 of device 1.
    if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == OutputKinds) {
        switch (bytes[3]) {
        case DockettOutputs:
            location.kind = Kind::Dockett;
            break;
        case PanelOutputs:
            location.kind = Kind::PanelOutputs;
            break;
        case RadioChannels:
            location.kind = Kind::LongRangeRadio;
            break;
        default:
            break; // another byte 4 names Trannel device 1
        }
        if (location.kind != Kind::None) {
            location.mask = bytes[4];
            return location;
        }
    }
    // No further byte is checked, so id 2 is never decoded as a Trannel device.
    if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == X10Kind) {
        location.kind = Kind::X10;
        location.x10Device = bytes[3];
        location.x10Partition = bytes[4];
        return location;
    }
    location.kind = Kind::Trannel;
    // Highest byte first: 0, 3, 0 is device 768.
    location.deviceId = qint32(bytes[0]) << 16 | qint32(bytes[1]) << 8 | qint32(bytes[2]);
    location.page = bytes[3];
    location.mask = bytes[4];
    return location;
}

OutputMapping::Bytes OutputMapping::bytesFromStored(const std::array<QVariant, 5> &stored)
{
    Bytes bytes {};
    // Null and a stored 0 give the same byte, and larger numbers keep their low 8 bits.
    for (std::size_t i = 0; i < stored.size(); ++i)
        bytes[i] = stored[i].isNull() ? 0 : quint8(stored[i].toInt());
    return bytes;
}

QVariantList OutputMapping::storedFromBytes(const Bytes &bytes)
{
    QVariantList values;
    for (quint8 byte : bytes)
        values.append(int(byte));
    return values;
}

OutputMapping::OutputMapping(Editor editor, const QList<OutputBusModule> &modules, int partitionCount)
    : m_editor(editor)
    , m_modules(modules)
    , m_partitionCount(partitionCount)
{
    // The list has to exist first, because selectDevice() ignores an index outside it.
    buildDeviceList();
    selectDevice(0);
}

void OutputMapping::show(const Bytes &bytes)
{
    m_boxes = {};
    setPage(0);
    m_x10Partition = 1;
    m_x10Device = 1;
    selectKind(Kind::None);
    m_analogRefused = false;
    // Building the list anew drops entries that an earlier mapping or addDevice() had put in.
    buildDeviceList();
    selectDevice(0);

    const Location location = decode(bytes);
    switch (location.kind) {
    case Kind::None:
        break;
    case Kind::PanelOutputs:
    case Kind::Dockett:
    case Kind::LongRangeRadio:
        selectKind(location.kind);
        boxesOf(location.kind) = location.mask;
        break;
    case Kind::X10:
        selectKind(Kind::X10);
        setX10Partition(location.x10Partition);
        setX10Device(location.x10Device);
        break;
    case Kind::Trannel: {
        selectKind(Kind::Trannel);
        int index = indexOfDevice(location.deviceId);
        // The device gets an entry of its own at the end, so that the mapping can be shown and
        // encoded with its id.
        if (index < 0) {
            const QString notListed = m_editor == Editor::DetailsDialog
                ? QStringLiteral(" - Programmed device not listed")
                : QStringLiteral(" - programmed device not listed");
            m_devices.append({ location.deviceId, OutputBusModule::idText(location.deviceId) + notListed,
                DeviceEntry::Role::NotListed });
            index = int(m_devices.size()) - 1;
        }
        m_analogRefused = selectDevice(index) == DeviceChoice::AnalogRefused;
        // selectDevice() has just set m_head, and this decides how byte 4 is read: as a head with
        // its type, or as a page with a mask.
        if (m_head) {
            m_headType = location.headType();
            setPage(location.head());
        } else {
            // Must follow selectDevice(), which puts a relay device back on page 1.
            setPage(location.page);
            boxesOf(Kind::Trannel) = location.mask;
        }
        break;
    }
    }
}

OutputMapping::Encoded OutputMapping::encode() const
{
    Kind kind = Kind::None;
    // setKindChecked() can leave several kinds checked; the one with the lowest number wins.
    for (int k = 0; k < 5; ++k) {
        if (isKindChecked(Kind(k))) {
            kind = Kind(k);
            break;
        }
    }
    Encoded encoded;
    quint8 mask = 0;
    switch (kind) {
    case Kind::None:
        return encoded;
    case Kind::PanelOutputs:
        mask = boxes(kind);
        encoded.bytes = { 0, 0, OutputKinds, PanelOutputs, mask };
        break;
    case Kind::Dockett:
        mask = boxes(kind);
        encoded.bytes = { 0, 0, OutputKinds, DockettOutputs, mask };
        break;
    case Kind::LongRangeRadio:
        mask = boxes(kind);
        encoded.bytes = { 0, 0, OutputKinds, RadioChannels, mask };
        break;
    case Kind::X10:
        // There are no boxes for this kind, so it cannot report that no outputs are selected.
        return { { 0, 0, X10Kind, quint8(m_x10Device), quint8(m_x10Partition) }, false };
    case Kind::Trannel: {
        const quint32 id = quint32(deviceId());
        if (m_head) {
            // The head type is folded into the head number: head 5 is stored as 105 for an output
            // head and as 5 otherwise. The mask byte is 0.
            const int code = m_page + (m_headType == HeadType::Output ? OutputHeadOffset : 0);
            return { { quint8(id >> 16), quint8(id >> 8), quint8(id), quint8(code), 0 }, false };
        }
        mask = boxes(kind);
        // The details dialog writes only the outputs the device has.
        if (m_editor == Editor::DetailsDialog)
            mask &= m_enabledBoxes;
        encoded.bytes = { quint8(id >> 16), quint8(id >> 8), quint8(id), quint8(m_page), mask };
        break;
    }
    }
    // Tested after the mask was trimmed, so in the details dialog boxes beyond the device's
    // outputs do not count as a selection.
    encoded.noOutputsSelected = mask == 0;
    return encoded;
}

// Sets the selected kind and the check bits together, which unchecks all other kinds.
void OutputMapping::selectKind(Kind kind)
{
    m_selectedKind = kind;
    m_kindChecks = kind == Kind::None ? 0 : quint8(1u << int(kind));
}

// Clicking the selected kind a second time clears the selection.
void OutputMapping::clickKind(Kind kind)
{
    selectKind(kind == m_selectedKind ? Kind::None : kind);
}

bool OutputMapping::isKindChecked(Kind kind) const
{
    return kind != Kind::None && (m_kindChecks & (1u << int(kind)));
}

// Changes the check bit alone and not m_selectedKind, so the two may differ until leaveKind() or
// selectKind() is called. encode() goes by the check bits.
void OutputMapping::setKindChecked(Kind kind, bool checked)
{
    if (kind == Kind::None)
        return;
    if (checked)
        m_kindChecks |= quint8(1u << int(kind));
    else
        m_kindChecks &= quint8(~(1u << int(kind)));
}

// Brings selection and checks together again: a checked kind becomes the sole one, unchecking the
// selected kind clears all, and unchecking another kind clears just its own bit.
void OutputMapping::leaveKind(Kind kind, bool checked)
{
    if (checked)
        selectKind(kind);
    else if (kind == m_selectedKind)
        selectKind(Kind::None);
    else
        setKindChecked(kind, false);
}

quint8 OutputMapping::boxes(Kind kind) const
{
    return hasBoxes(kind) ? m_boxes[std::size_t(kind)] : 0;
}

void OutputMapping::setBoxes(Kind kind, quint8 mask)
{
    if (hasBoxes(kind))
        boxesOf(kind) = mask;
}

// Indexes without a check, so callers must pass a kind for which hasBoxes() is true.
quint8 &OutputMapping::boxesOf(Kind kind)
{
    return m_boxes[std::size_t(kind)];
}

void OutputMapping::setX10Partition(int partition)
{
    m_x10Partition = bounded(1, partition, m_partitionCount);
}

void OutputMapping::setX10Device(int device)
{
    m_x10Device = bounded(1, device, X10DeviceCount);
}

// Modules without relay outputs are left out unless they are analog. The page range is not touched
// here, so the callers go on with selectDevice(0).
void OutputMapping::buildDeviceList()
{
    m_devices.clear();
    m_devices.append({ 0, QStringLiteral("Not programmed"), DeviceEntry::Role::NotProgrammed });
    for (const OutputBusModule &module : m_modules) {
        if (module.numberRelayOutputs > 0 || module.isAnalog())
            m_devices.append({ module.deviceId, module.listText(), DeviceEntry::Role::Module });
    }
    m_devices.append({ 0, QStringLiteral("Add ID"), DeviceEntry::Role::AddId });
    m_currentDevice = 0;
}

int OutputMapping::indexOfDevice(qint32 id) const
{
    for (int i = 0; i < m_devices.size(); ++i) {
        // "Add ID" carries id 0 too and is skipped, so id 0 finds "Not programmed".
        if (m_devices[i].role != DeviceEntry::Role::AddId && m_devices[i].id == id)
            return i;
    }
    return -1;
}

int OutputMapping::indexOfAddId() const
{
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].role == DeviceEntry::Role::AddId)
            return i;
    }
    // Without such an entry the last index is returned, which makes addDevice() append.
    return int(m_devices.size()) - 1;
}

OutputMapping::DeviceChoice OutputMapping::selectDevice(int index)
{
    if (index < 0 || index >= m_devices.size())
        return DeviceChoice::Selected;
    const DeviceEntry &entry = m_devices[index];
    // The current device stays selected; the caller asks for an id and passes it to addDevice().
    if (entry.role == DeviceEntry::Role::AddId)
        return DeviceChoice::AskForId;

    const OutputBusModule *module = OutputBusModule::find(m_modules, entry.id);
    // An unlisted device thus gets 32 pages, the last with 255 - 248 = 7 outputs.
    const int outputs = module ? module->numberRelayOutputs : OutputBusModule::UnlistedRelayOutputs;
    if (module && module->isAnalog()) {
        // "Not programmed" itself is never refused, so the fallback ends.
        if (m_editor == Editor::FixedControl && entry.role != DeviceEntry::Role::NotProgrammed) {
            selectDevice(0);
            return DeviceChoice::AnalogRefused;
        }
        if (m_editor != Editor::FixedControl) {
            m_currentDevice = index;
            m_head = true;
            m_pageMinimum = 1;
            m_pageMaximum = HeadMaximum;
            // Keeps the current number as the head if it fits the new range.
            setPage(m_page);
            return DeviceChoice::Selected;
        }
    }

    m_currentDevice = index;
    m_head = false;
    // A last page count of 0 also makes setPage() leave the enabled boxes alone, so they stay off.
    if (outputs <= 0) {
        m_enabledBoxes = 0;
        m_lastPageCount = 0;
        m_pageMinimum = 0;
        m_pageMaximum = 0;
        m_page = 0;
        return DeviceChoice::Selected;
    }
    // Rounds up: 20 outputs need 3 pages, and the last one holds 20 - 16 = 4.
    const int pages = (outputs + OutputsPerPage - 1) / OutputsPerPage;
    m_pageMaximum = pages;
    m_lastPageCount = outputs - OutputsPerPage * (pages - 1);
    m_pageMinimum = 1;
    // Comes after the range and the last page count are set, since setPage() uses both.
    setPage(1);
    return DeviceChoice::Selected;
}

OutputMapping::DeviceChoice OutputMapping::addDevice(qint32 id)
{
    if (id == 0)
        return selectDevice(0);
    const DeviceEntry added { id, OutputBusModule::idText(id) + QStringLiteral(" - Added Device"),
        DeviceEntry::Role::Added };
    // There is one place for an added device, right behind "Add ID"; a second id replaces the
    // first.
    const int at = indexOfAddId() + 1;
    if (at < m_devices.size())
        m_devices[at] = added;
    else
        m_devices.append(added);
    return selectDevice(at);
}

QString OutputMapping::pageLabel() const
{
    return m_head ? QStringLiteral("Head") : QStringLiteral("Page");
}

void OutputMapping::setPage(int page)
{
    m_page = bounded(m_pageMinimum, page, m_pageMaximum);
    if (m_lastPageCount == 0)
        return;
    // The last page enables just the outputs that exist: 4 give the mask 15, and 8 give 255.
    // Earlier pages are full.
    m_enabledBoxes = m_page == m_pageMaximum ? quint8((1u << m_lastPageCount) - 1) : quint8(0xFF);
}
