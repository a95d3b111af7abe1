/*
 * Fills a dialog from the data source and writes one value back when it closes. The device list
 * has a fixed order that the other methods rely on: "Not programmed" at index 0, the suitable bus
 * modules, "Add ID", and after that at most one extra entry. Stored ids are hexadecimal text,
 * while the list shows them in decimal and keeps them as numbers in its item data. The data source
 * has to be set first, since that builds the list and selects the programmed device.
 */
#include "frmBuddy.h"

#include "common/BusDeviceData.h"
#include "common/General.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/frmNewBusID.h"
#include "controls/pages/PageRowModel.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/StandardIcons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>

namespace
{
// Read from the System row, this value counts as no device; it is the number behind the "FFFFFF"
// that closeDialog() stores.
constexpr qint32 NoDevice = 0xFFFFFF;

// Null and unreadable text both come back as an empty optional, so callers handle them alike and
// no exception reaches the dialog.
std::optional<qint32> readHex(const QVariant &stored)
{
    if (stored.isNull())
        return std::nullopt;
    try {
        return General::hexToLong(stored.toString());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Decimal with leading zeros: a stored "0001F4" is 500 and is shown as "00000500".
QString eightDigits(qint32 id)
{
    return QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
}
} // namespace

frmBuddy::frmBuddy(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_txId(new QLineEdit(this))
    , m_device(new QComboBox(this))
    , m_grid(new RecordSetGridView(this))
    , m_model(new PageRowModel(this))
{
    setWindowTitle(QStringLiteral("Buddy information"));
    setModal(true);
    m_txId->setObjectName(QStringLiteral("txtTXID"));
    m_txId->setReadOnly(true);
    m_txId->setText(QStringLiteral("Not Set"));
    m_txId->setToolTip(QStringLiteral("50003"));
    m_device->setObjectName(QStringLiteral("cboBusTXDevice"));
    // The activated signal comes only from the operator's choice, so the setCurrentIndex() calls
    // in this class never open the dialog for a new id.
    connect(m_device, &QComboBox::activated, this, &frmBuddy::chooseDevice);

    // Declared as the pages declare their grids; the dialog is no page, so
    // it hands the declarations to its model itself.
    const QString table = QStringLiteral("tblBuddy");
    const QList<PageField> columns {
        PageField::grid(table, QStringLiteral("SensorNumber")).label(QStringLiteral("Buddy #")).locked(),
        PageField::grid(table, QStringLiteral("PartitionNumber")).label(QStringLiteral("Part. #")).locked(),
        PageField::shown(QStringLiteral("Buddy ID"),
            [this](int row) {
                return DeviceId::displayFromHex(
                    m_model->rowValue(row, QStringLiteral("SensorID")).toString());
            }),
    };
    QList<GridColumn> shown;
    for (const PageField &column : columns)
        shown << column.gridColumn();
    m_model->setColumns(shown);
    // The index ties each declaration to its grid column, so both loops must run over the same
    // list in the same order.
    for (int c = 0; c < columns.size(); ++c)
        m_model->declare(c, columns.at(c));
    m_model->setReadOnly(true);
    m_model->setKeyColumn(QStringLiteral("SensorNumber"));
    m_grid->setObjectName(QStringLiteral("grdBuddy"));
    m_grid->setRecordSetModel(m_model);
    m_grid->setRecordSelectors(true, false);
    m_grid->setToolTip(QStringLiteral("47006"));

    auto *close
        = new QPushButton(StandardIcons::icon(QStyle::SP_DialogCloseButton), QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &frmBuddy::closeDialog);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("System ID"), m_txId);
    form->addRow(QStringLiteral("&Bus transmit device"), m_device);
    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(close, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(520, 360);
}

frmBuddy::~frmBuddy() = default;

void frmBuddy::setDataSource(KorvelDataSource *source)
{
    m_source = source;
    if (!source)
        return;
    RecordSet *buddies = source->Buddy();
    m_buddies = buddies ? buddies->clone() : nullptr;
    m_model->setRecordSet(buddies);

    m_device->clear();
    m_device->addItem(notProgrammedText(), 0);
    if (RecordSet *modules = source->BusModules()) {
        // Walking a clone leaves the current row of the shared module record set where it was.
        const auto clone = modules->clone();
        for (clone->moveFirst(); !clone->isEOF(); clone->moveNext()) {
            const auto byte
                = [&clone](int n) { return clone->value(QStringLiteral("CapabilityByte%1").arg(n)).toInt(); };
            // Keeps a module when bit 2 or bit 3 of its second capability byte is set: 4, 8 and 12
            // pass, 3 and 16 are left out.
            if ((byte(2) & 12) == 0)
                continue;
            const std::optional<qint32> id = readHex(clone->value(QStringLiteral("DeviceID")));
            if (!id)
                continue;
            m_device->addItem(eightDigits(*id) + QStringLiteral(" - ")
                    + BusDeviceData::getDeviceName(byte(1), byte(2), byte(3), byte(4),
                        clone->value(QStringLiteral("NumberInputs")).toInt()),
                *id);
        }
    }
    // This entry ends the module part of the list. Its data of -1 is no id, and the code
    // recognizes the entry by its text.
    m_device->addItem(addIdText(), -1);
    // Index 0 is the fallback, because selectProgrammedDevice() leaves the selection alone when no
    // device is programmed.
    m_device->setCurrentIndex(0);
    showBuddyTransmitId();
    selectProgrammedDevice();
}

void frmBuddy::showBuddyTransmitId()
{
    const std::optional<qint32> v = readHex(m_source->System()->value(QStringLiteral("BuddyTransmitId")));
    // Numbers below 256 count as not set: "0000FF" (255) gives "Not Set", "000100" (256) gives
    // "00000256".
    m_txId->setText(!v || *v == NoDevice || *v < 256 ? QStringLiteral("Not Set") : eightDigits(*v));
}

void frmBuddy::selectProgrammedDevice()
{
    const std::optional<qint32> v = readHex(m_source->System()->value(QStringLiteral("BusTransmitDeviceId")));
    if (!v || *v >= NoDevice || *v < 256)
        return;
    // Index 0 is skipped and the search stops before "Add ID", so only module entries are
    // compared.
    for (int i = 1; i < addIdIndex(); ++i) {
        if (m_device->itemData(i).toInt() == *v) {
            m_device->setCurrentIndex(i);
            return;
        }
    }
    // A programmed id without a matching module still gets an entry; closing the dialog then
    // writes the same id back instead of "FFFFFF".
    setExtraEntry(eightDigits(*v) + QStringLiteral(" - Programmed device not listed"), *v);
}

// Without an "Add ID" entry the result is the item count, one past the last index.
int frmBuddy::addIdIndex() const
{
    for (int i = 0; i < m_device->count(); ++i) {
        if (m_device->itemText(i).compare(addIdText(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return m_device->count();
}

// Reuses the single place after "Add ID", so a later id replaces an earlier one. With three
// modules "Add ID" is at index 4 and the extra entry at 5, whether it came from the System row or
// from the operator.
void frmBuddy::setExtraEntry(const QString &text, qint32 id)
{
    const int at = addIdIndex() + 1;
    if (at < m_device->count()) {
        m_device->setItemText(at, text);
        m_device->setItemData(at, id);
    } else {
        m_device->addItem(text, id);
    }
    m_device->setCurrentIndex(at);
}

void frmBuddy::chooseDevice(int index)
{
    if (m_device->itemText(index).compare(addIdText(), Qt::CaseInsensitive) != 0)
        return;
    qint32 id = 0;
    {
        frmNewBusID dialog(this);
        dialog.exec();
        id = dialog.id();
    }
    // An id of 0 means that none was entered. The selection then moves off "Add ID" to "Not
    // programmed".
    if (id != 0)
        setExtraEntry(eightDigits(id) + QStringLiteral(" - Added Device"), id);
    else
        m_device->setCurrentIndex(0);
}

void frmBuddy::closeDialog()
{
    if (m_source) {
        const int index = m_device->currentIndex();
        // No selection (-1), "Not programmed" (0) and a selection left on "Add ID" all store no
        // device.
        const bool none
            = index <= 0 || m_device->itemText(index).compare(addIdText(), Qt::CaseInsensitive) == 0;
        // The mask keeps the low 24 bits, so the text has exactly six digits: 500 becomes
        // "0001F4".
        const QString stored = none
            ? QStringLiteral("FFFFFF")
            : QStringLiteral("%1")
                  .arg(m_device->itemData(index).toInt() & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                  .toUpper();
        RecordSet *system = m_source->System();
        // Without a current System row nothing is written, but the dialog still closes. As
        // reject() does nothing, Escape cannot bypass this method.
        if (system && !system->isBOF() && !system->isEOF())
            system->setValue(QStringLiteral("BusTransmitDeviceId"), stored);
    }
    accept();
}
