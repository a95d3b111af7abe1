/*
 * Builds the widgets for the five kinds of output once, then keeps them in step with an
 * OutputMapping held in m_mapping. A signal from a widget runs a handler that hands the choice to
 * m_mapping. Where that choice can alter other inputs (kind, device, page), showState then
 * rewrites the whole face from the state; output boxes, head type and the X-10 numbers are only
 * stored. While showState writes, m_syncing is set, and the handlers return early so that the
 * face's own updates are not taken for operator input. A call of show replaces m_mapping
 * altogether, so nothing of the earlier state survives it.
 */
#include "OutputMappingEditor.h"

#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/inputs/frmNewBusID.h"
#include "platform/ui/MessageBoxService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
using Kind = OutputMapping::Kind;

// A range can be set in any order without the entry clamping on the way.
void setRange(NumberTranslator *entry, int minimum, int maximum)
{
    // The minimum goes down first so that it cannot lie above the new maximum when that is set.
    // Going from 10-20 to 1-5, the steps are minimum 1, maximum 5, minimum 1; going from 1-32 to
    // 40-99 they are minimum 1, maximum 99, minimum 40.
    entry->setMin(std::min(minimum, entry->min()));
    entry->setMax(maximum);
    entry->setMin(minimum);
}
} // namespace

// Starts with a state of no modules and one partition, so m_mapping is never null and mapping()
// can be read before the first show. The face must be built before showState, which uses the
// widgets without checking them.
OutputMappingEditor::OutputMappingEditor(OutputMapping::Editor editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_mapping(std::make_unique<OutputMapping>(editor, QList<OutputBusModule> {}, 1))
{
    buildFace();
    showState();
}

OutputMappingEditor::~OutputMappingEditor() = default;

void OutputMappingEditor::show(
    const QList<OutputBusModule> &modules, int partitionCount, const OutputMapping::Bytes &bytes)
{
    m_mapping = std::make_unique<OutputMapping>(m_editor, modules, partitionCount);
    // Comes after the new state is in place and before its show: a change the entry signals
    // because its range shrinks lands in the new state, which show then resets. A partition count
    // of 0 still gives the range 1 to 1.
    setRange(m_x10Partition, 1, std::max(1, partitionCount));
    m_mapping->show(bytes);
    showState();
    // Told last, so the face already shows the replaced selection while the message is open.
    if (m_mapping->analogRefused())
        tellAnalogRefused();
}

// The values read are dropped; the call matters because reading makes an entry take its typed
// text, and the handlers connected to changed pass the number on to m_mapping. Call it before
// encoding, since an entry that still has the focus may hold a number the state does not know yet.
void OutputMappingEditor::takeTypedNumbers()
{
    for (NumberTranslator *entry : { m_page, m_x10Partition, m_x10Device })
        entry->value();
}

void OutputMappingEditor::buildFace()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QGroupBox(QStringLiteral("Physical output mapping"), this);
    frame->setObjectName(QStringLiteral("fraPhysicalOutput"));
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);
    // The details dialog writes three captions with capitals.
    const bool details = m_editor == OutputMapping::Editor::DetailsDialog;

    const auto kindColumn = [this, frame](Kind kind, const QString &caption) {
        auto *box = new TFCheckbox(frame);
        box->setObjectName(QStringLiteral("tfcOutputType%1").arg(int(kind)));
        box->setCaption(caption);
        auto *group = new QGroupBox(frame);
        group->setObjectName(QStringLiteral("frmOutputType%1").arg(int(kind)));
        m_kindBoxes[std::size_t(kind)] = box;
        m_kindGroups[std::size_t(kind)] = group;
        const int k = int(kind);
        // Marks the coming click as one made with the mouse. This relies on mouseUp arriving
        // before clicked; kindClicked uses up the mark, and the zero timer clears it once control
        // is back in the event loop.
        connect(box, &TFCheckbox::mouseUp, this, [this, k] {
            m_mouseKind = k;
            // A release outside the box toggles nothing: forget it afterwards.
            QTimer::singleShot(0, this, [this] { m_mouseKind = -1; });
        });
        connect(box, &TFCheckbox::clicked, this, [this, k] { kindClicked(k); });
        // The filter sits on the inner check box because that is the widget that gets the focus;
        // eventFilter compares against the same pointer.
        box->checkBox()->installEventFilter(this);
        auto *cell = new QVBoxLayout;
        cell->addWidget(box);
        cell->addWidget(group, 1);
        return cell;
    };
    // Only for kinds 0 to 3, as both the name table and m_outputBoxes have four rows. The signal
    // carries the kind alone because boxToggled reads all eight boxes again.
    const auto outputBox = [this](Kind kind, int k, const QString &caption, QWidget *parent) {
        auto *box = new QCheckBox(caption, parent);
        static const char *const names[] = { "chkPanelOut", "chkDockettOut", "chkBusOut", "chkRadioOut" };
        box->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(names[int(kind)])).arg(k));
        m_outputBoxes[std::size_t(kind)][std::size_t(k)] = box;
        connect(box, &QCheckBox::toggled, this, [this, kind] { boxToggled(kind); });
        return box;
    };

    // Onboard: the panel's own outputs, two columns of four.
    auto *onboard = kindColumn(Kind::PanelOutputs, QStringLiteral("Onboard"));
    {
        auto *layout = new QGridLayout(kindGroup(Kind::PanelOutputs));
        const QStringList captions
            = { QStringLiteral("GPIO 1"), QStringLiteral("GPIO 2"), QStringLiteral("GPIO 3"),
                  QStringLiteral("GPIO 4"), QStringLiteral("GPIO 5"), QStringLiteral("GPIO 6"),
                  details ? QStringLiteral("Internal Siren") : QStringLiteral("Internal siren"),
                  details ? QStringLiteral("External Siren") : QStringLiteral("External siren") };
        // Fills column by column: k = 5 goes to row 1, column 1.
        for (int k = 0; k < 8; ++k)
            layout->addWidget(
                outputBox(Kind::PanelOutputs, k, captions[k], kindGroup(Kind::PanelOutputs)), k % 4, k / 4);
    }
    // Dockett: two cards of four outputs.
    auto *dockett = kindColumn(Kind::Dockett, QStringLiteral("Dockett"));
    {
        auto *layout = new QGridLayout(kindGroup(Kind::Dockett));
        for (int card = 0; card < 2; ++card) {
            layout->addWidget(
                new QLabel(QStringLiteral("Card %1").arg(card + 1), kindGroup(Kind::Dockett)), card, 0);
            // The second card uses the high four bits: its output 3 (card = 1, k = 2) is box 6.
            for (int k = 0; k < 4; ++k)
                layout->addWidget(
                    outputBox(Kind::Dockett, 4 * card + k, QString::number(k + 1), kindGroup(Kind::Dockett)),
                    card, k + 1);
        }
        layout->setRowStretch(2, 1);
    }
    // Long range radio: bits 5 and 7 have boxes that are never shown, so
    // that their marks go through a show and a write unchanged.
    auto *radio = kindColumn(Kind::LongRangeRadio, QStringLiteral("Long range radio"));
    {
        auto *layout = new QGridLayout(kindGroup(Kind::LongRangeRadio));
        const QStringList captions = { QStringLiteral("Silent"), QStringLiteral("Trouble"),
            details ? QStringLiteral("Audible Alarm") : QStringLiteral("Audible alarm"),
            QStringLiteral("Fire Supervisory"), QStringLiteral("Fire"), QString(),
            QStringLiteral("Open/Close"), QString() };
        // Counts the visible boxes only, so the hidden ones leave no gap: k = 6 is the sixth
        // visible box and goes to row 2, column 1.
        int shown = 0;
        for (int k = 0; k < 8; ++k) {
            QCheckBox *box = outputBox(Kind::LongRangeRadio, k, captions[k], kindGroup(Kind::LongRangeRadio));
            if (captions[k].isEmpty()) {
                box->setVisible(false);
                continue;
            }
            layout->addWidget(box, shown % 3, shown / 3);
            ++shown;
        }
    }
    // Trannel: a bus device, its page (or head) and the page's eight outputs.
    auto *trannel = kindColumn(Kind::Trannel, QStringLiteral("Trannel"));
    {
        QGroupBox *group = kindGroup(Kind::Trannel);
        auto *layout = new QGridLayout(group);
        auto *deviceLabel = new QLabel(QStringLiteral("Device"), group);
        m_devices = new QComboBox(group);
        m_devices->setObjectName(QStringLiteral("cboBusOutputDevice"));
        m_devices->setMinimumContentsLength(28);
        deviceLabel->setBuddy(m_devices);
        // activated comes from the operator's choices and not from setCurrentIndex, so refilling
        // the list does not get here. It is also sent when the same entry is chosen again, which
        // lets "Add ID" be picked twice in a row.
        connect(m_devices, &QComboBox::activated, this, &OutputMappingEditor::deviceChosen);
        m_pageLabel = new QLabel(QStringLiteral("Page"), group);
        m_page = new NumberTranslator(group);
        m_page->setObjectName(QStringLiteral("ntrBusOutputPage"));
        // Set before changed is connected, so the first range does not reach pageChanged.
        setRange(m_page, 1, 32);
        m_pageLabel->setBuddy(m_page);
        connect(m_page, &NumberTranslator::changed, this, &OutputMappingEditor::pageChanged);
        layout->addWidget(deviceLabel, 0, 0);
        layout->addWidget(m_devices, 0, 1, 1, 3);
        layout->addWidget(m_pageLabel, 1, 0);
        layout->addWidget(m_page, 1, 1);
        auto *boxes = new QHBoxLayout;
        for (int k = 0; k < 8; ++k)
            boxes->addWidget(outputBox(Kind::Trannel, k, QString::number(k + 1), group));
        layout->addLayout(boxes, 2, 0, 1, 4);
        m_analogFrame = new QGroupBox(QStringLiteral("Analog Device Type"), group);
        m_analogFrame->setObjectName(QStringLiteral("fraAnalogType"));
        auto *types = new QHBoxLayout(m_analogFrame);
        const QStringList captions = { QStringLiteral("Smoke"), QStringLiteral("Output") };
        for (int i = 0; i < 2; ++i) {
            auto *option = new QRadioButton(captions[i], m_analogFrame);
            option->setObjectName(QStringLiteral("optAnalogType%1").arg(i));
            m_analogTypes[std::size_t(i)] = option;
            types->addWidget(option);
            // Switching options toggles both buttons; only the one going on is passed to the
            // state.
            connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
                if (!m_syncing && on)
                    m_mapping->setHeadType(
                        i == 0 ? OutputMapping::HeadType::Smoke : OutputMapping::HeadType::Output);
            });
        }
        layout->addWidget(m_analogFrame, 3, 0, 1, 4);
        layout->setColumnStretch(3, 1);
    }
    // a partition and a device.
    auto *x10 = kindColumn(Kind::X10, QStringLiteral("X-10"));
    {
        QGroupBox *group = kindGroup(Kind::X10);
        auto *layout = new QGridLayout(group);
        m_x10Partition = new NumberTranslator(group);
        m_x10Partition->setObjectName(QStringLiteral("ntrX10OutputPartition"));
        setRange(m_x10Partition, 1, 1);
        m_x10Device = new NumberTranslator(group);
        m_x10Device->setObjectName(QStringLiteral("ntrX10OutputDevice"));
        setRange(m_x10Device, 1, OutputMapping::X10DeviceCount);
        auto *partitionLabel = new QLabel(QStringLiteral("Partition"), group);
        partitionLabel->setBuddy(m_x10Partition);
        auto *deviceLabel = new QLabel(QStringLiteral("Device"), group);
        deviceLabel->setBuddy(m_x10Device);
        layout->addWidget(partitionLabel, 0, 0);
        layout->addWidget(m_x10Partition, 0, 1);
        layout->addWidget(deviceLabel, 1, 0);
        layout->addWidget(m_x10Device, 1, 1);
        layout->setRowStretch(2, 1);
        connect(m_x10Partition, &NumberTranslator::changed, this, [this] {
            if (!m_syncing)
                m_mapping->setX10Partition(m_x10Partition->value());
        });
        connect(m_x10Device, &NumberTranslator::changed, this, [this] {
            if (!m_syncing)
                m_mapping->setX10Device(m_x10Device->value());
        });
    }

    grid->addLayout(onboard, 0, 0);
    grid->addLayout(dockett, 0, 1);
    grid->addLayout(radio, 0, 2);
    grid->addLayout(trannel, 1, 0, 1, 2);
    grid->addLayout(x10, 1, 2);

    // Tab goes through the kinds in their number order, each followed by its inputs.
    QWidget *previous = nullptr;
    const auto chain = [&previous](QWidget *next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    // The order has to be set by hand because the radio widgets are created, and placed, before
    // the Trannel ones although their kind number is higher. Both the page boxes and the head type
    // options are chained; Tab skips whichever are hidden.
    for (int k : { 0, 1, 2, 3, 4 }) {
        chain(m_kindBoxes[std::size_t(k)]->checkBox());
        if (k == int(Kind::Trannel)) {
            chain(m_devices);
            chain(m_page->textBox());
            for (QCheckBox *box : m_outputBoxes[std::size_t(k)])
                chain(box);
            chain(m_analogTypes[0]);
            chain(m_analogTypes[1]);
        } else if (k == int(Kind::X10)) {
            chain(m_x10Partition->textBox());
            chain(m_x10Device->textBox());
        } else {
            for (QCheckBox *box : m_outputBoxes[std::size_t(k)])
                chain(box);
        }
    }
}

// Writes every input from m_mapping and reads nothing back, so a handler must store the operator's
// choice before calling it. The former value of m_syncing is restored at the end, which keeps the
// guard up for an outer call if calls nest.
void OutputMappingEditor::showState()
{
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    const OutputMapping &state = *m_mapping;
    for (int k = 0; k < 5; ++k) {
        // Mark and selection are separate: a box checked from the keyboard shows its mark while
        // its group stays disabled until the kind is selected.
        m_kindBoxes[std::size_t(k)]->setValue(state.isKindChecked(Kind(k)));
        m_kindGroups[std::size_t(k)]->setEnabled(state.selectedKind() == Kind(k));
    }
    for (int k = 0; k < 4; ++k) {
        const quint8 mask = state.boxes(Kind(k));
        for (int b = 0; b < 8; ++b)
            m_outputBoxes[std::size_t(k)][std::size_t(b)]->setChecked(mask & (1u << b));
    }

    // The list is rebuilt each time because adding an id can change the entries; the current index
    // can only be set once they are all in.
    m_devices->clear();
    for (const OutputMapping::DeviceEntry &entry : state.devices())
        m_devices->addItem(entry.text, entry.id);
    m_devices->setCurrentIndex(state.currentDevice());
    m_pageLabel->setText(state.pageLabel());
    // The range must come before the value: an entry still at 1 to 32 would not take head 50.
    setRange(m_page, state.pageMinimum(), state.pageMaximum());
    m_page->setValue(state.page());
    m_analogFrame->setVisible(state.isHead());
    for (int b = 0; b < 8; ++b) {
        QCheckBox *box = m_outputBoxes[std::size_t(Kind::Trannel)][std::size_t(b)];
        box->setVisible(!state.isHead());
        // Bit b belongs to box b + 1, so a mask of 0x0F leaves boxes 1 to 4 usable.
        box->setEnabled(state.enabledBoxes() & (1u << b));
    }
    // Qt does not let the checked button of an exclusive group be unchecked. Exclusivity is lifted
    // for the update so that both options can be cleared, as needed when no head type is chosen or
    // the device is not analog.
    for (QRadioButton *option : m_analogTypes)
        option->setAutoExclusive(false);
    m_analogTypes[0]->setChecked(state.isHead() && state.headType() == OutputMapping::HeadType::Smoke);
    m_analogTypes[1]->setChecked(state.isHead() && state.headType() == OutputMapping::HeadType::Output);
    for (QRadioButton *option : m_analogTypes)
        option->setAutoExclusive(true);

    m_x10Partition->setValue(state.x10Partition());
    m_x10Device->setValue(state.x10Device());
    m_syncing = wasSyncing;
}

// A mouse click goes through clickKind, which can select a kind or empty the choice; a keyboard
// toggle only passes on the mark. The box has already toggled itself by then, so showState follows
// to set all five marks as the state has them.
void OutputMappingEditor::kindClicked(int kind)
{
    if (m_syncing)
        return;
    if (m_mouseKind == kind) {
        // Used up at once, so that a key press right after is not taken for the mouse.
        m_mouseKind = -1;
        m_mapping->clickKind(Kind(kind));
    } else {
        // From the keyboard only the box's own mark changes; leaving it decides.
        m_mapping->setKindChecked(Kind(kind), m_kindBoxes[std::size_t(kind)]->value());
    }
    showState();
}

bool OutputMappingEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The details dialog's kind boxes react to the mouse only.
    if (event->type() == QEvent::FocusOut && m_editor != OutputMapping::Editor::DetailsDialog) {
        for (int k = 0; k < 5; ++k) {
            TFCheckbox *box = m_kindBoxes[std::size_t(k)];
            if (watched == box->checkBox()) {
                // Completes a keyboard toggle by turning the mark shown into a selection. Qt also
                // sends FocusOut when the window is deactivated, so the mark is taken then too.
                m_mapping->leaveKind(Kind(k), box->value());
                showState();
                break;
            }
        }
    }
    // The event is only watched; the base class lets it go on to the check box.
    return QWidget::eventFilter(watched, event);
}

void OutputMappingEditor::deviceChosen(int index)
{
    if (m_syncing)
        return;
    OutputMapping::DeviceChoice choice = m_mapping->selectDevice(index);
    if (choice == OutputMapping::DeviceChoice::AskForId) {
        frmNewBusID dialog(this);
        dialog.exec();
        // The result of exec is not looked at: the id alone decides, and 0 selects "Not
        // programmed". The new outcome replaces the first one, so an analog device refused by its
        // typed id leads to the same message below.
        choice = m_mapping->addDevice(dialog.id());
    }
    showState();
    if (choice == OutputMapping::DeviceChoice::AnalogRefused)
        tellAnalogRefused();
}

// Builds the mask anew from all eight boxes, hidden ones included. With radio mask 0xA1 shown,
// checking "Trouble" (bit 1) gives 0xA3: bits 5 and 7 are kept.
void OutputMappingEditor::boxToggled(Kind kind)
{
    if (m_syncing)
        return;
    quint8 mask = 0;
    for (int b = 0; b < 8; ++b) {
        if (m_outputBoxes[std::size_t(kind)][std::size_t(b)]->isChecked())
            mask |= quint8(1u << b);
    }
    m_mapping->setBoxes(kind, mask);
}

void OutputMappingEditor::pageChanged()
{
    if (m_syncing)
        return;
    m_mapping->setPage(m_page->value());
    // Needed because setPage may limit the number and change which output boxes are enabled.
    showState();
}

void OutputMappingEditor::tellAnalogRefused()
{
    MessageBoxService::instance()->messageBox(this,
        QStringLiteral("Analog outputs cannot be assigned to Fixed outputs"), MessageBoxService::OkOnly,
        QStringLiteral("Fixed Outputs"));
}

// Gives null for X10 and None, which have no output boxes, and for a box number outside 0 to 7, so
// callers must check the result.
QCheckBox *OutputMappingEditor::outputBox(Kind kind, int k) const
{
    if (int(kind) < 0 || int(kind) > 3 || k < 0 || k > 7)
        return nullptr;
    return m_outputBoxes[std::size_t(kind)][std::size_t(k)];
}
