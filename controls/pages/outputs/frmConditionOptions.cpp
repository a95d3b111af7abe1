/*
 * Edits one condition of an output statement in a modal window whose fields depend on the
 * condition's group. The widgets are built once and start hidden; exec() calls load(), which
 * decodes the type and bytes into m_shown, then places and fills the fields the group needs. While
 * the window is open, the option buttons switch the visible source field and the bus device list
 * can be refilled with a new ID. "Close" lays the controls' values over a copy of m_shown and
 * encodes them into m_bytes. The limits and modules from setDataSource() shape the decoding, so
 * they have to be set before exec().
 */
#include "frmConditionOptions.h"

#include "CodedLists.h"
#include "OutputBusModules.h"
#include "SlotProposal.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/inputs/frmNewBusID.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/MessageBoxService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace
{
using Group = OutputCondition::Group;
using Source = OutputCondition::Source;
constexpr int NoteLength = 100;

// The lists of the window: 0 the bus devices or the type's own list, 1 key
// presses, 2 zone types.
constexpr int ChoiceList = 0;
constexpr int KeyList = 1;
constexpr int ZoneTypeList = 2;

// Changes a range in an order that keeps the minimum from passing the maximum: the minimum is at
// first only lowered, then the maximum is set, then the real minimum. A maximum below the minimum
// is raised to it, so 1 to 0 becomes 1 to 1.
void setRange(NumberTranslator *entry, int minimum, int maximum)
{
    entry->setMin(std::min(minimum, entry->min()));
    entry->setMax(std::max(minimum, maximum));
    entry->setMin(minimum);
}

// Both load() and fields() ask here, so they agree on which groups use the option buttons and the
// zone box.
bool isSourceGroup(Group group)
{
    return !OutputCondition::sourcesOf(group).isEmpty();
}
} // namespace

frmConditionOptions::frmConditionOptions(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    buildFace();
}

frmConditionOptions::~frmConditionOptions() = default;

void frmConditionOptions::buildFace()
{
    m_rows = new QGridLayout(this);
    for (int i = 0; i < 2; ++i) {
        m_numbers[std::size_t(i)] = new NumberTranslator(this);
        m_numbers[std::size_t(i)]->setObjectName(QStringLiteral("ntr%1").arg(i));
    }
    m_optionRow = new QWidget(this);
    auto *options = new QHBoxLayout(m_optionRow);
    options->setContentsMargins(0, 0, 0, 0);
    // A caption's position is its Source value, since the index is cast with Source(i) when an
    // option is switched on.
    const QStringList captions = { QStringLiteral("&Zone"), QStringLiteral("&Bus Device"),
        QStringLiteral("Zone &Type"), QStringLiteral("An&y") };
    for (int i = 0; i < 4; ++i) {
        auto *option = new QRadioButton(captions[i], m_optionRow);
        option->setObjectName(QStringLiteral("optType%1").arg(i));
        m_options[std::size_t(i)] = option;
        // Changing the option toggles two buttons, and only the one switched on acts. During
        // load() the handler stays quiet, because load() calls showSource() itself.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !m_syncing)
                showSource(Source(i));
        });
    }
    // From left to right: "Any", "Zone", "Bus Device", "Zone Type".
    for (Source source : { Source::Any, Source::Zone, Source::BusDevice, Source::ZoneType })
        options->addWidget(m_options[std::size_t(source)]);
    options->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        auto *list = new NumToTextCombo(this);
        list->setObjectName(QStringLiteral("cbo%1").arg(i));
        list->setUnofferedPolicy(CodedLists::DialogPolicy);
        list->comboBox()->setMinimumContentsLength(24);
        m_lists[std::size_t(i)] = list;
    }
    connect(m_lists[ChoiceList], &NumToTextCombo::clicked, this, &frmConditionOptions::busDeviceChosen);
    m_levelFrame = new QGroupBox(QStringLiteral("Arming Levels"), this);
    auto *levels = new QGridLayout(m_levelFrame);
    const QStringList levelCaptions
        = { QStringLiteral("Sensor test"), QStringLiteral("Level 1"), QStringLiteral("Level 2"),
              QStringLiteral("Level 3"), QStringLiteral("Level 4"), QStringLiteral("Level 5") };
    for (int i = 0; i < 8; ++i) {
        auto *box = new QCheckBox(i < 6 ? levelCaptions[i] : QString(), m_levelFrame);
        box->setObjectName(QStringLiteral("chkLvlMask%1").arg(i));
        m_levels[std::size_t(i)] = box;
        // Six boxes in two rows of three: box 4, "Level 4", lands in row 1, column 1.
        if (i < 6)
            levels->addWidget(box, i / 3, i % 3);
        else
            box->setVisible(false); // bits 6 and 7 are carried, never shown
    }
    for (int i = 0; i < 5; ++i) {
        m_labels[std::size_t(i)] = new QLabel(this);
        m_labels[std::size_t(i)]->setObjectName(QStringLiteral("lbl%1").arg(i));
    }
    m_invert = new TFCheckbox(this);
    m_invert->setObjectName(QStringLiteral("tfcInvert"));
    m_invert->setCaption(QStringLiteral("Invert conditions"));
    m_noteBox = new QLineEdit(this);
    m_noteBox->setObjectName(QStringLiteral("txtNote"));
    m_noteBox->setMaxLength(NoteLength);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &frmConditionOptions::closeDialog);

    // Nothing of a group shows until load() places it.
    for (QWidget *widget :
        std::initializer_list<QWidget *> { m_numbers[0], m_numbers[1], m_optionRow, m_lists[0], m_lists[1],
            m_lists[2], m_levelFrame, m_labels[0], m_labels[1], m_labels[2], m_labels[3], m_labels[4] })
        widget->setVisible(false);
}

void frmConditionOptions::setDataSource(QObject *dataSource)
{
    m_dataSource = dataSource;
    auto *source = qobject_cast<KorvelDataSource *>(dataSource);
    // With another kind of object, or null, the limits and modules keep their former values.
    if (!source)
        return;
    m_limits.partitionCount = AccountValues::system(source, QStringLiteral("PartitionCount"));
    m_limits.zoneCount = AccountValues::system(source, QStringLiteral("SensorCount"));
    m_limits.scheduleCount = AccountValues::system(source, QStringLiteral("ScheduleCount"));
    m_limits.outputCount = AccountValues::system(source, QStringLiteral("ProgrammableOutputStatementCount"));
    m_limits.panelRevision = AccountValues::panelRevision(source);
    // Reading a clone leaves the current row of the source's own record set alone. The clone ends
    // with this method; m_modules keeps what was read.
    const std::unique_ptr<RecordSet> modules = source->BusModules()->clone();
    m_modules = OutputBusModules::read(modules.get());
}

int frmConditionOptions::exec()
{
    // The type, bytes, note, invert flag and both numbers must be set by now, because load()
    // copies them into the controls.
    load();
    return QDialog::exec();
}

// QDialog sends Escape and a request to close the window here, so the empty body keeps the window
// open until closeDialog() accepts it.
void frmConditionOptions::reject()
{
    // No cancel: "Close" is the only way out.
}

void frmConditionOptions::placeRow(QWidget *label, QWidget *field, int row, int column)
{
    if (label) {
        m_rows->addWidget(label, row, column);
        label->setVisible(true);
    }
    if (field) {
        // A field beside a label in column 0 spans columns 1 to 3, which leaves columns 4 and 5 of
        // the first row to the invert box and "Close".
        const int span = column == 0 ? 3 : 1;
        m_rows->addWidget(field, row, column + 1, 1, span);
        field->setVisible(true);
        // A compound field passes its focus to an inner widget, so the label's shortcut has to aim
        // at that one; a field without a focus proxy is its own buddy.
        if (auto *text = qobject_cast<QLabel *>(label))
            text->setBuddy(field->focusProxy() ? field->focusProxy() : field);
    }
}

void frmConditionOptions::fillList(int index, const OutputCondition::List &list, int value)
{
    CodedLists::fill(m_lists[std::size_t(index)], list, value);
}

void frmConditionOptions::load()
{
    // Filled once per object: a second pass would place the rows again and overwrite what the
    // operator entered. Another condition needs a new window.
    if (m_loaded)
        return;
    m_loaded = true;
    // Filling the lists and checking an option can set off the handlers meant for the operator's
    // clicks; the flag holds them back until everything is in place.
    m_syncing = true;
    setWindowTitle(QStringLiteral("Output %1 Condition %2").arg(m_statementNumber).arg(m_conditionNumber));
    m_noteBox->setText(m_note);
    m_invert->setValue(m_inverted);

    m_shown = OutputCondition::show(m_type, m_bytes, m_limits, m_modules);
    const Group group = m_shown.group;
    NumberTranslator *first = m_numbers[0];
    NumberTranslator *second = m_numbers[1];
    int row = 0;

    // Partition and output share the first number box, as a group has one or the other. fields()
    // repeats these tests to know what the box holds, so both places must change together.
    if (OutputCondition::hasPartition(group)) {
        m_labels[0]->setText(QStringLiteral("&Partition"));
        setRange(first, OutputCondition::partitionMinimum(group), m_limits.partitionCount);
        if (group != Group::AgentRelease)
            first->setToolTips(QStringLiteral("0 = any Partition"));
        first->setValue(m_shown.partition);
        placeRow(m_labels[0], first, row++);
    } else if (group == Group::OutputState) {
        m_labels[0]->setText(QStringLiteral("&Output"));
        setRange(first, 0, m_limits.outputCount);
        first->setToolTips(QStringLiteral("0 = None selected"));
        first->setValue(m_shown.output);
        placeRow(m_labels[0], first, row++);
    }

    if (isSourceGroup(group)) {
        const QList<Source> sources = OutputCondition::sourcesOf(group);
        // Options the group does not offer are only hidden and keep their place in the array, so
        // an index still equals its Source value.
        for (int i = 0; i < 4; ++i)
            m_options[std::size_t(i)]->setVisible(sources.contains(Source(i)));
        m_labels[1]->setText(group == Group::KeyPress ? QStringLiteral("Select keypad type")
                                                      : QStringLiteral("Select trigger type : "));
        placeRow(m_labels[1], m_optionRow, row++);
        setRange(second, 0, m_limits.zoneCount);
        second->setToolTips(QStringLiteral("0 = any Zone"));
        second->setValue(m_shown.zone);
        // A key press needs its key list whatever the source is, so that list is shown at once
        // beside the zone box. The zone box and the keypad list are only placed here; showSource()
        // shows one of them or neither.
        if (group == Group::KeyPress) {
            m_labels[2]->setText(QStringLiteral("Zone"));
            m_rows->addWidget(m_labels[2], row, 0);
            m_rows->addWidget(second, row, 1);
            m_labels[3]->setText(QStringLiteral("&Key press"));
            m_labels[3]->setBuddy(m_lists[KeyList]->comboBox());
            m_labels[3]->setVisible(true);
            m_lists[KeyList]->setVisible(true);
            m_rows->addWidget(m_labels[3], row, 2);
            m_rows->addWidget(m_lists[KeyList], row, 3);
            fillList(KeyList, m_shown.keyPresses, m_shown.keyCode);
            ++row;
            m_labels[4]->setText(QStringLiteral("Bus device"));
            m_rows->addWidget(m_labels[4], row, 0);
            m_rows->addWidget(m_lists[ChoiceList], row, 1, 1, 3);
            ++row;
        } else {
            // One field at a time on the third row, as the option says.
            m_rows->addWidget(m_labels[2], row, 0);
            m_rows->addWidget(second, row, 1);
            m_rows->addWidget(m_lists[ChoiceList], row, 1, 1, 3);
            m_rows->addWidget(m_lists[ZoneTypeList], row, 1, 1, 3);
            ++row;
        }
        if (!m_shown.busDevices.isEmpty()) {
            // A separate copy, because "Add ID" changes this list while m_shown keeps the one that
            // was loaded.
            m_busDevices = m_shown.busDevices;
            fillList(ChoiceList, m_busDevices, m_shown.busDevice);
        }
        if (!m_shown.zoneTypes.isEmpty())
            fillList(ZoneTypeList, m_shown.zoneTypes, m_shown.zoneType);
        // The check is silent while m_syncing is set, so the call below shows the fields; it also
        // covers an option that was already checked.
        m_options[std::size_t(m_shown.source)]->setChecked(true);
        showSource(m_shown.source);
    } else {
        switch (group) {
        case Group::FireTrouble:
            m_labels[1]->setText(QStringLiteral("&Zone"));
            setRange(second, 0, m_limits.zoneCount);
            second->setToolTips(QStringLiteral("0 = any Zone"));
            second->setValue(m_shown.zone);
            placeRow(m_labels[1], second, row++);
            break;
        case Group::ArmingLevel:
            // One box per bit: mask 5 (binary 101) checks boxes 0 and 2, "Sensor test" and "Level
            // 2". The hidden boxes 6 and 7 take their bits as well, so fields() can hand them
            // back.
            for (int i = 0; i < 8; ++i)
                m_levels[std::size_t(i)]->setChecked(m_shown.levelMask & (1u << i));
            m_rows->addWidget(m_levelFrame, row++, 0, 1, 4);
            m_levelFrame->setVisible(true);
            break;
        case Group::ExitDelay:
        case Group::EntryDelay:
        case Group::AgentRelease:
        case Group::FireOnFloor: {
            // These four groups differ only in the caption; their entries come from
            // m_shown.choices and share the list that other groups use for bus devices.
            const char *caption = group == Group::ExitDelay ? "&Exit delay restored at"
                : group == Group::EntryDelay                ? "&Entry condition true for"
                : group == Group::AgentRelease              ? "&Agent release"
                                                            : "&Floor";
            m_labels[1]->setText(QString::fromLatin1(caption));
            fillList(ChoiceList, m_shown.choices, m_shown.choice);
            placeRow(m_labels[1], m_lists[ChoiceList], row++);
            break;
        }
        case Group::Schedule:
            m_labels[1]->setText(QStringLiteral("&Schedule"));
            // The range starts at 1: a schedule has no 0 for "any" as the zone box has.
            setRange(second, 1, m_limits.scheduleCount);
            second->setValue(m_shown.schedule);
            placeRow(m_labels[1], second, row++);
            break;
        default:
            break;
        }
    }

    // The invert box right of the first row, "Close" at the top right, the note last.
    m_rows->addWidget(m_invert, 0, 4);
    m_rows->addWidget(m_close, 0, 5);
    auto *noteLabel = new QLabel(QStringLiteral("&Note : "), this);
    noteLabel->setBuddy(m_noteBox);
    m_rows->addWidget(noteLabel, row, 0);
    m_rows->addWidget(m_noteBox, row, 1, 1, 5);
    // Column 3 is the last one the fields span, so the spare width goes to them and not to the
    // invert box or "Close".
    m_rows->setColumnStretch(3, 1);
    m_syncing = false;
    // The options shown decide the row's width.
    m_optionRow->setMinimumWidth(m_optionRow->sizeHint().width());
    resize(std::max(560, sizeHint().width()), sizeHint().height());
}

// Expects m_shown.group to be set, so it can run only after load() has decoded the condition. It
// changes visibility alone: a value entered under one option is still there when the operator
// comes back to it.
void frmConditionOptions::showSource(Source source)
{
    const Group group = m_shown.group;
    NumberTranslator *zone = m_numbers[1];
    if (group == Group::KeyPress) {
        // The key press list stays; the zone box and the keypad list follow the option.
        zone->setVisible(source == Source::Zone);
        m_labels[2]->setVisible(source == Source::Zone);
        m_lists[ChoiceList]->setVisible(source == Source::BusDevice);
        m_labels[4]->setVisible(source == Source::BusDevice);
        return;
    }
    zone->setVisible(source == Source::Zone);
    m_lists[ChoiceList]->setVisible(source == Source::BusDevice);
    m_lists[ZoneTypeList]->setVisible(source == Source::ZoneType);
    m_labels[2]->setVisible(source != Source::Any);
    // For Source::Any the text falls through to "Zone Type", which is not seen because the label
    // has just been hidden.
    m_labels[2]->setText(source == Source::Zone ? QStringLiteral("Zone")
            : source == Source::BusDevice       ? QStringLiteral("Bus device")
                                                : QStringLiteral("Zone Type"));
}

void frmConditionOptions::busDeviceChosen()
{
    if (m_syncing || m_busDevices.isEmpty())
        return;
    NumToTextCombo *list = m_lists[ChoiceList];
    const int index = list->listIndex();
    // The entry is recognised by its caption, ignoring case, not by its code. Any other choice
    // needs no action here, as fields() reads the list at closing.
    if (index < 0 || list->list(index).compare(QStringLiteral("Add ID"), Qt::CaseInsensitive) != 0)
        return;
    frmNewBusID dialog(this);
    dialog.exec();
    const int value = OutputCondition::addBusDevice(m_busDevices, dialog.id());
    // Refilling selects the new device and could raise the same signal again, so the handler is
    // locked out meanwhile.
    m_syncing = true;
    fillList(ChoiceList, m_busDevices, value);
    m_syncing = false;
}

OutputCondition::Fields frmConditionOptions::fields() const
{
    // Starting from the loaded values means that a field without a control in this group goes back
    // unchanged.
    OutputCondition::Fields fields = m_shown;
    const Group group = fields.group;
    if (OutputCondition::hasPartition(group))
        fields.partition = m_numbers[0]->value();
    if (group == Group::OutputState)
        fields.output = m_numbers[0]->value();
    // In a group without sources load() checks no option, so the loaded source stays.
    for (int i = 0; i < 4; ++i) {
        if (m_options[std::size_t(i)]->isChecked())
            fields.source = Source(i);
    }
    // Read even when another option hides the zone box; fields.source carries which one was
    // chosen.
    if (isSourceGroup(group) || group == Group::FireTrouble)
        fields.zone = m_numbers[1]->value();
    if (group == Group::Schedule)
        fields.schedule = m_numbers[1]->value();
    // The same list serves bus devices and a group's own choices, so the loaded lists decide which
    // field receives its value.
    if (!fields.busDevices.isEmpty())
        fields.busDevice = m_lists[ChoiceList]->value();
    if (!fields.zoneTypes.isEmpty())
        fields.zoneType = m_lists[ZoneTypeList]->value();
    if (group == Group::KeyPress)
        fields.keyCode = m_lists[KeyList]->value();
    if (!fields.choices.isEmpty())
        fields.choice = m_lists[ChoiceList]->value();
    if (group == Group::ArmingLevel) {
        quint8 mask = 0;
        for (int i = 0; i < 8; ++i) {
            // Boxes 1 and 3 give 2 + 8 = 10, the reverse of the loop in load().
            if (m_levels[std::size_t(i)]->isChecked())
                mask |= quint8(1u << i);
        }
        fields.levelMask = mask;
    }
    return fields;
}

void frmConditionOptions::closeDialog()
{
    const OutputCondition::Closed closed = OutputCondition::close(fields(), m_limits);
    // Only a notice: the window closes afterwards all the same, with the bytes that close()
    // returned.
    if (closed.noArmingLevels)
        MessageBoxService::instance()->messageBox(QStringLiteral("No Arming Levels were selected."),
            int(MessageBoxService::OkOnly) | int(MessageBoxService::Information), QStringLiteral("NOTE"));
    // Stored before accept() ends the event loop, so the results are ready when exec() returns.
    m_bytes = closed.bytes;
    m_inverted = m_invert->value();
    m_note = m_noteBox->text();
    accept();
}
