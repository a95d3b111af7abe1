#pragma once

#include "OutputBusModule.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <array>

// The physical output that a programmable or fixed output drives, kept as
// five bytes (OutputMappingByte1 to OutputMappingByte5):
//
//   none                0, 0, 0, 1, 0
//   panel outputs       0, 0, 1, 2, output mask
//   Dockett cards       0, 0, 1, 1, card output mask
//   long-range radio    0, 0, 1, 3, channel mask
//   X-10                0, 0, 2, device 1-32, partition
//   Trannel device      id (3 bytes, high first), page, page output mask
//   Trannel analog head id (3 bytes, high first), head (1-99 smoke, 101-199 output), 0
//
// decode() tells what the bytes say, for anyone who words them (the reports).
// An OutputMapping value holds the inputs of the mapping editors (the
// mapping control and the details dialog's copy of it) and runs their rules:
// show() fills them from five bytes, the operator's choices change them, and
// encode() gives the five bytes back. The widgets only show this state.
class OutputMapping
{
public:
    using Bytes = std::array<quint8, 5>;
    static constexpr Bytes NoOutput = { 0, 0, 0, 1, 0 };

    // Numbered as the editors' kind boxes.
    enum class Kind { PanelOutputs = 0, Dockett = 1, Trannel = 2, LongRangeRadio = 3, X10 = 4, None = 5 };
    // The three editors differ: the programmable page's control only shows,
    // the fixed outputs' control refuses analog devices, the details dialog
    // accepts them and writes only the enabled boxes of a device page.
    enum class Editor { ProgrammableControl, FixedControl, DetailsDialog };
    enum class HeadType { NotChosen, Smoke, Output };

    // What five bytes say, before any device is looked up: whether byte 4 of
    // a Trannel device is a relay page or an analog head depends on the
    // device, which the reader knows.
    struct Location {
        Kind kind = Kind::None;
        quint8 mask = 0; // byte 5: the outputs of panel, Dockett, radio and Trannel page mappings
        int x10Device = 0; // byte 4
        int x10Partition = 0; // byte 5
        qint32 deviceId = 0; // bytes 1 to 3 of a Trannel mapping, also 0 and 1
        int page = 0; // byte 4 of a Trannel mapping: a relay page or an analog head's code

        // Of an analog device: a smoke head up to 100, an output head above.
        HeadType headType() const { return page > 100 ? HeadType::Output : HeadType::Smoke; }
        int head() const { return page > 100 ? page - 100 : page; }
    };
    static Location decode(const Bytes &bytes);
    // The stored columns as bytes; a Null column reads as 0.
    static Bytes bytesFromStored(const std::array<QVariant, 5> &stored);
    static QVariantList storedFromBytes(const Bytes &bytes);

    // An entry of the Trannel device list.
    struct DeviceEntry {
        enum class Role { NotProgrammed, Module, AddId, Added, NotListed };
        qint32 id = 0;
        QString text;
        Role role = Role::NotProgrammed;
    };
    // The outcome of choosing a device entry.
    enum class DeviceChoice {
        Selected,
        AnalogRefused, // a fixed output met an analog device: "Not programmed" is selected instead
        AskForId, // "Add ID": ask for an id, then call addDevice
    };

    struct Encoded {
        Bytes bytes = NoOutput;
        bool noOutputsSelected = false; // a kind with outputs came out with none
    };

    OutputMapping(Editor editor, const QList<OutputBusModule> &modules, int partitionCount);

    Editor editor() const { return m_editor; }
    int partitionCount() const { return m_partitionCount; }

    // Resets every input, rebuilds the device list and shows the bytes.
    void show(const Bytes &bytes);
    // True when the last show met an analog device in a fixed output (the
    // editor tells the operator; "Not programmed" is selected).
    bool analogRefused() const { return m_analogRefused; }
    Encoded encode() const;

    // The kind boxes act as one choice that can be emptied.
    Kind selectedKind() const { return m_selectedKind; }
    void selectKind(Kind kind);
    // A click on a kind box: the selected kind again empties the choice.
    void clickKind(Kind kind);
    bool isKindChecked(Kind kind) const;
    // A kind box toggled from the keyboard in the details dialog: only its own mark changes.
    void setKindChecked(Kind kind, bool checked);
    // A kind box of the mapping control losing the focus with its mark as
    // shown: checked selects its kind, cleared empties the choice if it was
    // the selected kind.
    void leaveKind(Kind kind, bool checked);

    // The check marks of the output boxes of panel outputs, Dockett cards,
    // long-range radio and the Trannel page, box k at bit k.
    quint8 boxes(Kind kind) const;
    void setBoxes(Kind kind, quint8 mask);

    int x10Partition() const { return m_x10Partition; }
    void setX10Partition(int partition);
    int x10Device() const { return m_x10Device; }
    void setX10Device(int device);

    const QList<DeviceEntry> &devices() const { return m_devices; }
    int currentDevice() const { return m_currentDevice; }
    qint32 deviceId() const { return m_devices.value(m_currentDevice).id; }
    DeviceChoice selectDevice(int index);
    // The id asked for after "Add ID": its entry directly behind "Add ID"
    // (replacing the one there) is selected; 0 selects "Not programmed".
    DeviceChoice addDevice(qint32 id);

    // The page entry is a head number ("Head") for an analog device.
    bool isHead() const { return m_head; }
    QString pageLabel() const;
    int page() const { return m_page; }
    // Kept within the entry's range; on the last page only its outputs are enabled.
    void setPage(int page);
    int pageMinimum() const { return m_pageMinimum; }
    int pageMaximum() const { return m_pageMaximum; }
    int lastPageCount() const { return m_lastPageCount; }
    quint8 enabledBoxes() const { return m_enabledBoxes; }
    HeadType headType() const { return m_headType; }
    void setHeadType(HeadType type) { m_headType = type; }

    static constexpr int X10DeviceCount = 32;
    static constexpr int HeadMaximum = 99;

private:
    void buildDeviceList();
    int indexOfDevice(qint32 id) const;
    int indexOfAddId() const;
    quint8 &boxesOf(Kind kind);

    Editor m_editor;
    QList<OutputBusModule> m_modules;
    int m_partitionCount;

    Kind m_selectedKind = Kind::None;
    quint8 m_kindChecks = 0;
    std::array<quint8, 4> m_boxes {}; // by kind 0 to 3
    int m_x10Partition = 1;
    int m_x10Device = 1;
    QList<DeviceEntry> m_devices;
    int m_currentDevice = 0;
    bool m_head = false;
    int m_page = 1;
    int m_pageMinimum = 1;
    int m_pageMaximum = 32;
    int m_lastPageCount = 0;
    quint8 m_enabledBoxes = 0xFF;
    HeadType m_headType = HeadType::NotChosen;
    bool m_analogRefused = false;
};
