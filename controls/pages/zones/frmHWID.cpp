/*
 * Splits a hardware id into its parts and shows them in a mostly read-only dialog. The caller sets
 * the types, id, group, sensitivity and data source first; load() then hides the optional fields,
 * builds the device list and decodes the id, which shows the fields that apply. The hardware type
 * decides both which devices are listed and how the id is read. ok() looks at which fields are
 * showing to decide what it hands back through the getters.
 */
#include "frmHWID.h"

#include "common/BusDeviceData.h"
#include "common/General.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/GridColumn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
constexpr int AnalogAddressable = 2;
// Added to the ids of on-board inputs to form their item data. Id 0 becomes 100 and so stays apart
// from the "Unknown" entry, whose data is 0.
constexpr int OnBoardBase = 100;
// Highest hardware id that names an on-board input, in decimal; as stored text it is "00020".
constexpr int LastOnBoardInput = 32;
// Compared with a module's first capability byte. It equals the constant above by value only, and
// the two are unrelated.
constexpr int AnalogLoopModule = 32;

// An id of three characters or fewer leaves no digits for the device part, which then reads as 0.
qint32 hexPart(const QString &digits)
{
    return digits.isEmpty() ? 0 : General::hexToLong(digits);
}
} // namespace

frmHWID::frmHWID(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_device(new QComboBox(this))
    , m_pageLabel(new QLabel(QStringLiteral("Page"), this))
    , m_page(new QLineEdit(this))
    , m_inputFrame(new QGroupBox(QStringLiteral("Input"), this))
    , m_addressLabel(new QLabel(QStringLiteral("Head Address"), this))
    , m_address(new QLineEdit(this))
    , m_analogFrame(new QGroupBox(QStringLiteral("Analog Device"), this))
    , m_smoke(new QRadioButton(QStringLiteral("Smoke"), m_analogFrame))
    , m_analogInput(new QRadioButton(QStringLiteral("Input"), m_analogFrame))
    , m_groupLabel(new QLabel(QStringLiteral("Analog Smoke &Group"), this))
    , m_groupField(new QSpinBox(this))
    , m_sensitivityLabel(new QLabel(QStringLiteral("Smoke &Sensitivity"), this))
    , m_sensitivityList(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Hardware ID"));
    setModal(true);
    m_device->setObjectName(QStringLiteral("cboDevice"));
    m_device->setEnabled(false);
    m_page->setObjectName(QStringLiteral("txtInputPage"));
    m_page->setReadOnly(true);
    m_pageLabel->setObjectName(QStringLiteral("lblInput"));
    m_inputFrame->setObjectName(QStringLiteral("frmInput"));
    // Disabling the frame disables its buttons too: they show the decoded input and cannot be
    // changed.
    m_inputFrame->setEnabled(false);
    auto *inputs = new QHBoxLayout(m_inputFrame);
    for (int i = 0; i < 8; ++i) {
        auto *button = new QRadioButton(QString::number(i + 1), m_inputFrame);
        button->setObjectName(QStringLiteral("optInput%1").arg(i));
        inputs->addWidget(button);
        // The position in this list is the input number counted from 0, while the button text
        // counts from 1.
        m_inputs << button;
    }
    m_address->setObjectName(QStringLiteral("txtAnalogAddress"));
    m_address->setReadOnly(true);
    m_addressLabel->setObjectName(QStringLiteral("lblAnalog"));
    m_analogFrame->setObjectName(QStringLiteral("frmAnalog"));
    m_analogFrame->setEnabled(false);
    auto *analog = new QHBoxLayout(m_analogFrame);
    analog->addWidget(m_smoke);
    analog->addWidget(m_analogInput);
    m_groupField->setObjectName(QStringLiteral("ntrGroup"));
    // The spin box holds to these limits, so a group of 60 passed in would appear, and be returned
    // by ok(), as 49.
    m_groupField->setRange(0, 49);
    m_groupLabel->setObjectName(QStringLiteral("lblGroup"));
    m_groupLabel->setBuddy(m_groupField);
    m_sensitivityList->setObjectName(QStringLiteral("cboSensitivity"));
    m_sensitivityLabel->setObjectName(QStringLiteral("lblSensitivity"));
    m_sensitivityLabel->setBuddy(m_sensitivityList);

    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    connect(okButton, &QPushButton::clicked, this, &frmHWID::ok);
    connect(cancelButton, &QPushButton::clicked, this, &frmHWID::cancel);

    auto *grid = new QGridLayout;
    grid->addWidget(m_device, 0, 0, 1, 4);
    grid->addWidget(m_pageLabel, 1, 0);
    grid->addWidget(m_page, 1, 1);
    grid->addWidget(m_inputFrame, 1, 2, 1, 2);
    grid->addWidget(m_addressLabel, 2, 0);
    grid->addWidget(m_address, 2, 1);
    grid->addWidget(m_analogFrame, 2, 2, 1, 2);
    grid->addWidget(m_groupLabel, 3, 0);
    grid->addWidget(m_groupField, 3, 1);
    grid->addWidget(m_sensitivityLabel, 3, 2);
    grid->addWidget(m_sensitivityList, 3, 3);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    setTabOrder(m_groupField, m_sensitivityList);
    setTabOrder(m_sensitivityList, cancelButton);
    setTabOrder(cancelButton, okButton);
}

frmHWID::~frmHWID() = default;

void frmHWID::setId(const QString &id)
{
    m_id = id.isEmpty() ? QStringLiteral("00000") : id;
}

void frmHWID::setDataSource(KorvelDataSource *source)
{
    m_source = source;
    RecordSet *modules = source ? source->BusModules() : nullptr;
    m_modules = modules ? modules->clone() : nullptr;
}

// Tries the same cuts that decoding makes: "03015" is read whole, as "03" and as "15". Decoding
// does not catch a failed conversion, so an id should pass this test before the dialog is loaded.
bool frmHWID::isReadable(const QString &id)
{
    const QString whole = id.isEmpty() ? QStringLiteral("00000") : id;
    try {
        General::hexToLong(whole);
        hexPart(whole.left(qMax(0, whole.size() - 3)));
        hexPart(whole.right(2));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QString frmHWID::sensitivityText(int code)
{
    static const char *const texts[] = { ".10", ".20", ".40", ".56", ".61", ".80", "1.00", "1.20", "1.33",
        "1.50", "1.75", "2.00", "2.20", "2.50", "2.90", "3.60" };
    // A code is an index into the table, so 3 gives ".56"; a code outside 0 to 15 gives an empty
    // text.
    return code >= 0 && code < 16 ? QString::fromLatin1(texts[code]) : QString();
}

// The codes index the table in sensitivityText(). Type 5 gets .80, 1.50, 2.20, 2.90 and 3.60; a
// type outside 2 to 5 gets an empty list.
QList<int> frmHWID::sensitivityCodes(int deviceType)
{
    switch (deviceType) {
    case 2:
        return { 1, 2, 3, 4, 5, 6, 7, 8 };
    case 3:
        return { 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    case 4:
        return { 0, 1, 2, 3, 4, 5, 6 };
    case 5:
        return { 5, 9, 12, 14, 15 };
    default:
        return {};
    }
}

void frmHWID::showEvent(QShowEvent *event)
{
    // Runs once, so values set after the first showing do not reach the fields unless load() is
    // called again.
    if (!m_loaded)
        load();
    QDialog::showEvent(event);
}

void frmHWID::load()
{
    m_loaded = true;
    // Everything optional starts hidden because the decoders only ever show fields. A field left
    // over from an earlier load would also mislead ok().
    for (QWidget *w : std::initializer_list<QWidget *> { m_pageLabel, m_page, m_addressLabel, m_address,
             m_inputFrame, m_analogFrame, m_groupLabel, m_groupField, m_sensitivityLabel, m_sensitivityList })
        w->setVisible(false);
    buildDevices();
    m_device->setCurrentIndex(0);
    if (m_hwType == AnalogAddressable)
        decodeAnalog();
    else
        decodeHardwired();
    m_cancel = false;
}

void frmHWID::buildDevices()
{
    m_device->clear();
    // Must stay first: selectDevice() falls back to index 0 when the id names no listed device.
    m_device->addItem(QStringLiteral("Unknown"), 0);
    if (m_hwType != AnalogAddressable) {
        for (int n = 0; n < 7; ++n)
            m_device->addItem(QStringLiteral("GIO %1").arg(n + 1), OnBoardBase + n);
        m_device->addItem(QStringLiteral("Panel Smoke"), OnBoardBase + 7);
        // Card 1 takes item data 108 to 115 and card 2 takes 116 to 123, for hardware ids 8 to 23.
        // Ids 24 to 31 have no entry and show as "Unknown".
        for (int card = 1; card <= 2; ++card) {
            for (int input = 1; input <= 8; ++input)
                m_device->addItem(QStringLiteral("Dockett %1 input %2").arg(card).arg(input),
                    OnBoardBase + 8 * card + input - 1);
        }
        m_device->addItem(QStringLiteral("Panel NAC"), OnBoardBase + LastOnBoardInput);
    }
    // Without module records the list ends here; an analog zone then has only "Unknown" to show.
    if (!m_modules)
        return;
    // An analog id can only point at a loop module, so other modules are filtered out. The filter
    // is cleared after the walk so that the next load starts from the full set.
    if (m_hwType == AnalogAddressable)
        m_modules->setFilter([](const RecordSet::Row &row) {
            return row.value(QStringLiteral("CapabilityByte1")).toInt() == AnalogLoopModule;
        });
    for (m_modules->moveFirst(); !m_modules->isEOF(); m_modules->moveNext()) {
        const auto byte
            = [this](int n) { return m_modules->value(QStringLiteral("CapabilityByte%1").arg(n)).toInt(); };
        m_device->addItem(DeviceId::displayFromHex(m_modules->value(QStringLiteral("DeviceId")).toString())
                + QStringLiteral(" - ")
                + BusDeviceData::getDeviceName(byte(1), byte(2), byte(3), byte(4),
                    m_modules->value(QStringLiteral("NumberInputs")).toInt()),
            m_modules->value(QStringLiteral("UnitNumber")).toInt());
    }
    m_modules->clearFilter();
}

void frmHWID::selectDevice(int itemData)
{
    const int index = m_device->findData(itemData);
    m_device->setCurrentIndex(index >= 0 ? index : 0);
}

// The characters before the last three are the device, the last two the address, both hexadecimal.
// "03015" is unit 3, address 21.
void frmHWID::decodeAnalog()
{
    selectDevice(hexPart(m_id.left(qMax(0, m_id.size() - 3))));
    int address = hexPart(m_id.right(2));
    m_analogFrame->setVisible(true);
    // Addresses above 100 are inputs and lose the offset before display: "6E" is 110 and shows as
    // input 10. Up to 100 the head is a smoke detector.
    if (address > 100) {
        m_analogInput->setChecked(true);
        address -= 100;
    } else {
        m_smoke->setChecked(true);
        m_sensitivityList->clear();
        for (int code : sensitivityCodes(m_deviceType))
            m_sensitivityList->addItem(sensitivityText(code), code);
        m_groupField->setValue(m_group);
        if (m_deviceType >= 2 && m_deviceType <= 5) {
            const int index = m_sensitivityList->findData(m_sensitivity);
            // A stored code that this device type does not offer selects the first one in the
            // list, and ok() then returns that code.
            m_sensitivityList->setCurrentIndex(index >= 0 ? index : 0);
            m_sensitivityList->setVisible(true);
            m_sensitivityLabel->setVisible(true);
            // Type 5 has a sensitivity but shows no group; its group field is still filled, so
            // ok() returns the group that was passed in.
            if (m_deviceType != 5) {
                m_groupField->setVisible(true);
                m_groupLabel->setVisible(true);
            }
        }
    }
    m_addressLabel->setVisible(true);
    m_address->setVisible(true);
    m_address->setText(QString::number(address));
}

void frmHWID::decodeHardwired()
{
    const qint32 whole = hexPart(m_id);
    // Ids up to 32 are on-board inputs and carry no page. "00008" selects item data 108, the first
    // input of card 1.
    if (whole > LastOnBoardInput) {
        selectDevice(hexPart(m_id.left(qMax(0, m_id.size() - 3))));
        m_inputFrame->setVisible(true);
        // The last two digits count a module's inputs from 0, eight to a page. With "0A013" the
        // device is 10 and n is 19: 19 % 8 = 3 checks the fourth button, and (19 - 3) / 8 + 1
        // gives page 3.
        const int n = hexPart(m_id.right(2));
        m_inputs.at(n % 8)->setChecked(true);
        m_pageLabel->setVisible(true);
        m_page->setVisible(true);
        m_page->setText(QString::number((n - n % 8) / 8 + 1));
    } else {
        selectDevice(whole + OnBoardBase);
    }
}

int frmHWID::selectedInput() const
{
    for (int i = 0; i < m_inputs.size(); ++i) {
        if (m_inputs.at(i)->isChecked())
            return i;
    }
    return -1;
}

bool frmHWID::isSmokeSelected() const
{
    return m_smoke->isChecked();
}

void frmHWID::ok()
{
    // isHidden() reports what load() decided for this field even if the dialog itself is not on
    // screen. Zones without a sensitivity choice get 0 for both values, whatever was passed in.
    if (!m_sensitivityList->isHidden()) {
        m_sensitivity = m_sensitivityList->currentData().toInt();
        m_group = m_groupField->value();
    } else {
        m_sensitivity = 0;
        m_group = 0;
    }
    done(QDialog::Accepted);
}

// reject() leads here as well, so Escape sets the flag just as the button does. Group and
// sensitivity keep the values passed in.
void frmHWID::cancel()
{
    m_cancel = true;
    done(QDialog::Rejected);
}
