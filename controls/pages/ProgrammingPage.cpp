/*
 * Keeps a data-entry page in line with its declared fields: it builds a control for a field that
 * brings none, applies the field's rules, binds it to a column and checks entries when they are
 * left. addField() appends to m_fields, m_forms and m_listInputs together, so one index addresses
 * a field in all three. New limits and row moves rerun all rules through applyRules(); a control's
 * own notification passes controlNotified() and onFieldNotified() and reruns only fields that
 * depend on another. Fields must be declared before bindPage(), which collects its bindings from
 * them. isValid() decides whether the page may be left.
 */
#include "ProgrammingPage.h"

#include "FlagOptionFrame.h"
#include "controls/inputs/CheckedTextBox.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/inputs/TFCheckbox.h"
#include "frmValidating.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/ChildWindow.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NullableTimeEdit.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcPages, "korvel.pages")

namespace
{

// Property and member names match in any case. Limits get the same effect by lower-casing their
// keys in limit() and setLimit().
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A field "has a value" for EnabledWhen: not Null, not zero, not empty, not false.
bool holdsValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return false;
    if (value.typeId() == QMetaType::QString)
        return !value.toString().isEmpty();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    bool ok = false;
    const double n = value.toDouble(&ok);
    // Strings have returned above, so the text "0" counts as a value while the number 0 does not.
    // A type that does not convert to a number, such as a date, counts as held.
    return ok ? n != 0 : true;
}

// Lets applyRules() leave a list alone when the rebuilt entries equal those it already shows, in
// text, number and order.
bool sameItems(const QList<GridValueItem> &a, NumToTextCombo *list)
{
    if (a.size() != list->count())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).text != list->list(i) || a.at(i).value.toInt() != list->itemData(i))
            return false;
    }
    return true;
}

} // namespace

ProgrammingPage::ProgrammingPage(QWidget *parent)
    : QWidget(parent)
{
    // Stored in lower case because limit() looks names up that way. Until setPartitionMax() is
    // called, limit("PartitionMax") gives 8 rather than 0.
    m_limits.insert(QStringLiteral("partitionmax"), 8);
}

ProgrammingPage::~ProgrammingPage() = default;

bool ProgrammingPage::isValid()
{
    // A cell still being typed in, or holding an entry refused before, is
    // committed first, while the page is shown and the cell has the focus:
    // its refusal is told (again: each attempt to leave is the operator's
    // own action) and, once the message is closed, the keyboard focus is back
    // in the cell with the entry selected. Nothing else runs then: moving the
    // focus off the page would take the operator out of the cell.
    for (const QPointer<RecordSetGridView> &grid : std::as_const(m_grids)) {
        if (grid && grid->openEditor()
            && !grid->commitPendingEdit(RecordSetGridView::HeldRefusal::TellAgain)) {
            m_valid = false;
            return false;
        }
    }

    // Owned here although the page is its parent, so every way out of the function deletes it.
    std::unique_ptr<frmValidating> form;
    if (m_validation.showForm) {
        form = std::make_unique<frmValidating>(this);
        form->setValidateName(m_validation.title);
        form->show();
    }
    // Assumed true from here on. rejectEntry() clears it, also when the check was started by the
    // event filter during the focus move below.
    m_valid = true;

    if (m_validation.checkFocusedField) {
        // The focused field, then every other field whose text on screen is
        // not what it holds (an entry the focus left while the window was
        // not active): no entry on screen is dropped by a save. The first
        // refusal stops the checks: one message per attempt.
        m_tellAgain = true;
        // The window's focus widget, not the application's: it is still known when the window is
        // inactive, for example because the form just shown was activated.
        QWidget *focused = window()->focusWidget();
        const int focusedIndex = focused && isAncestorOf(focused) ? fieldIndexOf(focused) : -1;
        if (focusedIndex >= 0)
            runCheck(focusedIndex);
        // The result of runCheck() is not needed here: a refusal clears m_valid, and that ends the
        // loop.
        for (int i = 0; m_valid && i < m_fields.size(); ++i) {
            const auto *text = qobject_cast<CheckedTextBox *>(m_fields.at(i).control.data());
            if (i != focusedIndex && text && text->isChecking() && text->hasUncommittedEntry())
                runCheck(i);
        }
        // Telling again is limited to the checks above; a focus change later on refuses the same
        // unchanged entry silently.
        m_tellAgain = false;
    }
    // Handlers that run here can still refuse an entry, which is why m_valid is read again before
    // the focus is moved.
    if (m_validation.runEvents)
        QCoreApplication::processEvents();
    // Taking the focus away makes the field finish its entry through its FocusOut event and the
    // event filter. After a refusal this is skipped, since the focus has to stay in the refused
    // field.
    if (m_validation.moveFocus && m_valid) {
        QWidget *had = window()->focusWidget();
        if (had && !isAncestorOf(had))
            had = nullptr;
        if (QWidget *container = parentWidget())
            container->setFocus(Qt::OtherFocusReason);
        else if (had)
            had->clearFocus();
        // A window that is not active gets no focus events; the field that
        // had the focus still has to finish its entry.
        if (had && !window()->isActiveWindow()) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(had, &out);
        }
        if (m_validation.runEventsAgain)
            QCoreApplication::processEvents();
    }
    // The grids write their pending rows. A cell refused meanwhile keeps
    // the operator on the page, in that cell.
    for (const QPointer<RecordSetGridView> &grid : std::as_const(m_grids)) {
        // Each grid is asked even after a field or another grid has refused, so one refusal does
        // not hold back the other grids' rows.
        if (grid && !grid->commitPendingEdit())
            m_valid = false;
    }
    // Last, and only when nothing has been refused, so the page's own checks work on entries that
    // are already committed.
    if (m_valid && !pageChecks())
        m_valid = false;
    if (form)
        form->hide();
    return m_valid;
}

int ProgrammingPage::limit(const QString &name) const
{
    // An unknown name gives 0; a list counted from 1 up to it then has no numbered entries.
    return m_limits.value(name.toLower(), 0);
}

void ProgrammingPage::setLimit(const QString &name, int value)
{
    // The value is stored before limitsChanged() runs, and the rules come last, so they see both
    // the new limit and whatever limitsChanged() altered.
    m_limits.insert(name.toLower(), value);
    limitsChanged();
    applyRules();
}

void ProgrammingPage::setPartitionMax(int max)
{
    // The selector comes first, so limitsChanged() and the rules run when it has already been
    // given the new maximum.
    if (m_partition)
        m_partition->setMaximumPartition(max);
    setLimit(QStringLiteral("PartitionMax"), max);
}

void ProgrammingPage::setSensorMax(int max)
{
    setLimit(QStringLiteral("SensorMax"), max);
}

void ProgrammingPage::setPanelRev(int revision)
{
    // The revision is kept among the limits, so a change of it runs limitsChanged() and the rules
    // like any other limit.
    setLimit(QStringLiteral("PanelRev"), revision);
}

void ProgrammingPage::setNonUL864(bool nonUL864)
{
    // True lifts the Ul864Forbidden rules: they let a control be enabled only while this flag is
    // set.
    m_nonUL864 = nonUL864;
    applyRules();
}

void ProgrammingPage::setDataSource(QObject *dataSource)
{
    m_dataSource = dataSource;
    dataSourceChanged();
}

int ProgrammingPage::partitionNumber() const
{
    // A page without a selector works as partition 1.
    return m_partition ? m_partition->currentPartition() : 1;
}

void ProgrammingPage::setPartitionNumber(int partition)
{
    if (m_partition)
        m_partition->setCurrentPartition(partition);
    // Emitted also when there is no selector or the number stays the same, so a listener must not
    // take it as proof of a change.
    Q_EMIT partitionNumberChanged();
}

void ProgrammingPage::setPartitionControl(PartitionControl *selector)
{
    m_partition = selector;
    // The maximum is set before the signal is connected, so a partition change it causes does not
    // reach partitionChange(). The selector must not be null.
    selector->setMaximumPartition(partitionMax());
    connect(selector, &PartitionControl::partitionChanged, this, &ProgrammingPage::partitionChange);
}

// --- fields -------------------------------------------------------------

int ProgrammingPage::fieldIndex(const QString &property) const
{
    // The first match is the only one, because addField() refuses a second field of the same name
    // in any case.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (sameName(m_fields.at(i).property, property))
            return i;
    }
    return -1;
}

// The pointer leads into m_fields, so it must not be kept across addField(), which can move the
// list's storage. Null means no such field.
const PageField *ProgrammingPage::field(const QString &property) const
{
    const int i = fieldIndex(property);
    return i >= 0 ? &m_fields.at(i) : nullptr;
}

QWidget *ProgrammingPage::fieldControl(const QString &property) const
{
    const PageField *f = field(property);
    return f ? f->control.data() : nullptr;
}

// The declared property wins, which lets several fields share one control. Otherwise it is the
// control's USER property, the one Qt marks as the value being edited. Without either the name is
// empty, and addField() refuses the control.
QByteArray ProgrammingPage::valuePropertyOf(const PageField &field)
{
    if (!field.boundProperty.isEmpty())
        return field.boundProperty;
    if (!field.control)
        return {};
    return QByteArray(field.control->metaObject()->userProperty().name());
}

QVariant ProgrammingPage::fieldValue(const QString &property) const
{
    const PageField *f = field(property);
    // An invalid QVariant stands for an unknown field or a deleted control; an EnabledWhen rule
    // without a comparison value then disables its field.
    if (!f || !f->control)
        return {};
    return f->control->property(valuePropertyOf(*f).constData());
}

void ProgrammingPage::setFieldValue(const QString &property, const QVariant &value)
{
    const PageField *f = field(property);
    if (f && f->control)
        f->control->setProperty(valuePropertyOf(*f).constData(), value);
}

QList<QWidget *> ProgrammingPage::addFields(const QList<PageField> &fields)
{
    QList<QWidget *> controls;
    for (const PageField &f : fields)
        controls << addField(f, this);
    return controls;
}

// The field is taken by value because its control and label are filled in before it is stored.
// Both exceptions are thrown before m_fields, m_forms and m_listInputs grow, so a refused
// declaration leaves them equally long.
QWidget *ProgrammingPage::addField(PageField field, QWidget *parent)
{
    if (fieldIndex(field.property) >= 0)
        throw std::invalid_argument(
            QStringLiteral("field %1 is declared twice").arg(field.property).toStdString());
    // A control handed in is used as it is; isLocked is applied only to one made here.
    if (!field.control) {
        field.control = makeControl(field, parent);
        // A locked field shows its value and takes no entry.
        if (field.isLocked)
            field.control->setEnabled(false);
    }
    QWidget *control = field.control;
    if (control->objectName().isEmpty())
        control->setObjectName(field.property);
    const QByteArray valueProperty = valuePropertyOf(field);
    const int propertyIndex = control->metaObject()->indexOfProperty(valueProperty.constData());
    if (propertyIndex < 0)
        throw std::invalid_argument(QStringLiteral("the control of %1 has no value property %2")
                                        .arg(field.property, QString::fromLatin1(valueProperty))
                                        .toStdString());
    const QMetaProperty property = control->metaObject()->property(propertyIndex);
    if (property.hasNotifySignal()) {
        // The notify signal is known only at run time, so the slot is looked up by its text.
        // controlNotified() must stay a declared slot without arguments: after a rename the code
        // still compiles, but the lookup gives -1 and the connection fails.
        const int slot = metaObject()->indexOfSlot("controlNotified()");
        connect(control, property.notifySignal(), this, metaObject()->method(slot));
    }
    if (auto *list = qobject_cast<NumToTextCombo *>(control))
        connect(list, &NumToTextCombo::clicked, this, &ProgrammingPage::controlNotified);
    control->installEventFilter(this);
    // The focus can sit in a child, such as an option button, so children are watched too. One
    // created after this call is not.
    const auto children = control->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
    // Check boxes and option frames get no label because makeControl() gives them the text as
    // their caption.
    if (!field.labelText.isEmpty() && !field.labelWidget && field.kind != PageField::Kind::CheckBox
        && field.kind != PageField::Kind::Options) {
        auto *label = new QLabel(field.labelText, parent);
        label->setBuddy(control);
        field.labelWidget = label;
    }
    // All three must have the new entry before applyRules() reads them at its index.
    m_fields << field;
    m_forms << nullptr;
    m_listInputs << QString();
    // An EnabledWhen rule naming a field declared later finds no value yet; the full run in
    // bindPage() settles it.
    applyRules(int(m_fields.size()) - 1);
    return control;
}

QWidget *ProgrammingPage::makeControl(PageField &field, QWidget *parent)
{
    switch (field.kind) {
    case PageField::Kind::CheckBox: {
        auto *box = new TFCheckbox(parent);
        box->setCaption(field.labelText);
        box->setToolTips(field.toolTip);
        return box;
    }
    case PageField::Kind::Number: {
        auto *ntr = new NumberTranslator(parent);
        ntr->setFactor(field.factor);
        ntr->setDisplayFormat(field.format);
        ntr->setMin(field.minimum);
        ntr->setMax(field.maximum);
        ntr->setIncrement(field.increment);
        ntr->setToolTips(field.toolTip);
        return ntr;
    }
    case PageField::Kind::ValueList:
    case PageField::Kind::PopupList: {
        auto *n2t = new NumToTextCombo(parent);
        n2t->setUnofferedPolicy(field.unoffered);
        n2t->setItems(field.items);
        n2t->setToolTips(field.toolTip);
        return n2t;
    }
    case PageField::Kind::Options: {
        // Over a Yes/No column Yes is the column's true, not the option's index.
        OptionFrame *frame = field.isFlag ? new FlagOptionFrame(parent) : new OptionFrame(parent);
        frame->setCaption(field.labelText);
        frame->setToolTip(field.toolTip);
        auto *layout = new QVBoxLayout(frame);
        for (const GridValueItem &item : std::as_const(field.items)) {
            auto *option = new QRadioButton(item.text, frame);
            // The option's index is the item's value, not its position: items with values 10 and
            // 20 give indexes 10 and 20.
            OptionFrame::setOptionIndex(option, item.value.toInt());
            option->setToolTip(field.toolTip);
            layout->addWidget(option);
            connect(option, &QRadioButton::clicked, this, &ProgrammingPage::controlNotified);
        }
        return frame;
    }
    case PageField::Kind::Date: {
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setToolTip(field.toolTip);
        return date;
    }
    case PageField::Kind::Time: {
        auto *time = new NullableTimeEdit(parent);
        time->setNullable(field.nullable);
        time->setToolTip(field.toolTip);
        return time;
    }
    case PageField::Kind::Text:
    case PageField::Kind::DescriptorText:
    case PageField::Kind::HexDeviceId:
        break;
    }
    // The text kinds share this box. They differ in what typedText() accepts when runCheck() runs,
    // not in the control.
    auto *text = new CheckedTextBox(parent);
    if (field.maxLength > 0)
        text->setMaxLength(field.maxLength);
    text->setToolTip(field.toolTip);
    // With checking on, runCheck() puts the typed text through typedText() and commits it only
    // once accepted. It is needed as soon as the declaration limits, pads or upper-cases the text
    // or has its own check.
    text->setChecking(!field.charSet.isEmpty() || field.padWidth > 0
        || field.letterCase == PageField::LetterCase::UpperCase || bool(field.check));
    return text;
}

void ProgrammingPage::placeInForm(int index, QFormLayout *form)
{
    const PageField &f = m_fields.at(index);
    // A control that holds several fields' values is placed once.
    for (int i = 0; i < index; ++i) {
        // Only an earlier field that has its own form counts. An earlier field not yet placed does
        // not stop this one from getting the row.
        if (m_fields.at(i).control == f.control && m_forms.at(i))
            return;
    }
    if (f.labelWidget)
        form->addRow(f.labelWidget, f.control);
    else
        form->addRow(f.control);
    m_forms[index] = form;
    // addField() applied the rules before there was a row. Now that m_forms holds the form, a
    // visibility rule has to act on the whole row.
    applyRules(index);
}

void ProgrammingPage::addToForm(QFormLayout *form, const QStringList &properties)
{
    // Rows follow the order of the names given, not the order of declaration; a name without a
    // field or control is passed over.
    for (const QString &property : properties) {
        const int index = fieldIndex(property);
        if (index >= 0 && m_fields.at(index).control)
            placeInForm(index, form);
    }
}

QList<GridColumn> ProgrammingPage::gridColumns(const QList<PageField> &columns)
{
    QList<GridColumn> result;
    for (const PageField &f : columns)
        result << f.gridColumn();
    return result;
}

// --- rules --------------------------------------------------------------

void ProgrammingPage::applyRules()
{
    // Setting a maximum or a list can change a control's value, and its notification can lead back
    // here. The flag ends that loop.
    if (m_applying)
        return;
    m_applying = true;
    for (int i = 0; i < m_fields.size(); ++i)
        applyRules(i);
    applyGridRules();
    m_applying = false;
}

// Collects the outcome of all the field's rules and sets it once at the end, so several enabling
// rules must all agree. fieldRulesOnly picks out the fields with an EnabledWhen rule, but such a
// field still has all its rules evaluated, because the others count towards the same enabled
// state.
void ProgrammingPage::applyRules(int index, bool fieldRulesOnly)
{
    const PageField &f = m_fields.at(index);
    if (!f.control || f.rules.isEmpty())
        return;
    if (fieldRulesOnly && !f.hasRule(PageRule::Kind::EnabledWhen))
        return;
    const int revision = panelRev();
    bool enabled = true;
    bool visible = true;
    // Without a rule of the kind, the control's state is left alone; otherwise a field locked in
    // addField() would be enabled here.
    bool rulesEnabling = false;
    bool rulesShowing = false;
    bool listChosen = false;
    for (const PageRule &rule : f.rules) {
        switch (rule.kind) {
        case PageRule::Kind::Ul864Forbidden:
            rulesEnabling = true;
            enabled = enabled && m_nonUL864;
            break;
        case PageRule::Kind::ShownInRevisions:
            rulesShowing = true;
            visible = visible && rule.inRevision(revision);
            break;
        case PageRule::Kind::EnabledInRevisions:
            rulesEnabling = true;
            enabled = enabled && rule.inRevision(revision);
            break;
        // Acts in bindings(), which leaves the field out; the control itself is not changed.
        case PageRule::Kind::BoundInRevisions:
            break;
        case PageRule::Kind::EnabledWhen: {
            rulesEnabling = true;
            const QVariant other = fieldValue(rule.name);
            // Compared as text, so the number 1 equals "1", but a boolean true reads "true" and
            // does not equal 1.
            enabled = enabled
                && (rule.value.isValid() ? other.toString() == rule.value.toString() : holdsValue(other));
            break;
        }
        case PageRule::Kind::MaxFromLimit:
            // The maximum stays at or above the minimum: with minimum 1, limit 0 and offset 0 it
            // becomes 1, not 0.
            if (auto *ntr = qobject_cast<NumberTranslator *>(f.control.data()))
                ntr->setMax(qMax(ntr->min(), limit(rule.name) + rule.offset));
            break;
        case PageRule::Kind::ItemsUpToLimit:
        case PageRule::Kind::ItemsInRevisions: {
            // ItemsUpToLimit matches at any revision, so it has to stand after the
            // ItemsInRevisions rules it is the fallback for.
            if (listChosen || (rule.kind == PageRule::Kind::ItemsInRevisions && !rule.inRevision(revision)))
                break;
            listChosen = true;
            // Built again only when what it is built from changed.
            const QString inputs = QStringLiteral("%1/%2/%3")
                                       .arg(int(&rule - f.rules.constData()))
                                       .arg(limit(rule.name))
                                       .arg(revision);
            // Leaves the switch only; the rules that follow still count for enabled and visible.
            if (m_listInputs.at(index) == inputs)
                break;
            m_listInputs[index] = inputs;
            const QList<GridValueItem> items = rule.listFor(limit(rule.name), revision);
            if (auto *list = qobject_cast<NumToTextCombo *>(f.control.data())) {
                // A new revision can give the same entries; the list is then not filled again.
                if (!sameItems(items, list))
                    list->setItems(items);
            }
            break;
        }
        }
    }
    if (rulesEnabling) {
        f.control->setEnabled(enabled);
        if (f.labelWidget)
            f.labelWidget->setEnabled(enabled);
    }
    if (rulesShowing) {
        // In a form the whole row goes, label included; hiding just the control would leave its
        // label behind.
        if (QFormLayout *form = m_forms.value(index))
            form->setRowVisible(f.control, visible);
        else {
            f.control->setVisible(visible);
            if (f.labelWidget)
                f.labelWidget->setVisible(visible);
        }
    }
}

// Works only as the target of a signal, since it finds the field from sender() and the signal's
// index.
void ProgrammingPage::controlNotified()
{
    auto *control = qobject_cast<QWidget *>(sender());
    if (!control)
        return;
    // A control with several values (the cadence's bytes) notifies each by
    // its own signal: the signal names the field.
    const int signal = senderSignalIndex();
    for (const PageField &f : std::as_const(m_fields)) {
        // Fields without a declared property are left to the search by widget below, which needs
        // no signal to tell them apart.
        if (f.control != control || f.boundProperty.isEmpty())
            continue;
        const QMetaObject *meta = control->metaObject();
        if (meta->property(meta->indexOfProperty(f.boundProperty.constData())).notifySignalIndex()
            == signal) {
            onFieldNotified(f.property);
            return;
        }
    }
    // An option button notifies for its frame.
    const int index = fieldIndexOf(control);
    if (index >= 0)
        onFieldNotified(m_fields.at(index).property);
}

// fieldChanged goes out for loaded values too, fieldEdited only when nothing is loading. A
// listener that must not react to a load has to use fieldEdited.
void ProgrammingPage::onFieldNotified(const QString &property)
{
    Q_EMIT fieldChanged(property);
    // A page whose own check box changes the UL 864 switch (the system
    // settings page) declares it as the field "NonUL864".
    if (sameName(property, QStringLiteral("NonUL864"))) {
        const bool nonUL864 = fieldValue(property).toBool();
        // Placed before the loading test so that a loaded value switches the rules as well. The
        // comparison spares a full run of the rules when nothing changed.
        if (nonUL864 != m_nonUL864)
            setNonUL864(nonUL864);
    }
    // While a binding loads, the rules run once it is done (bindPage, the row's move).
    if (isLoadingValues())
        return;
    Q_EMIT fieldEdited(property);
    if (m_applying)
        return;
    m_applying = true;
    // A field's new value can only matter to rules that look at another field; limits and revision
    // are the same as before.
    for (int i = 0; i < m_fields.size(); ++i)
        applyRules(i, true);
    m_applying = false;
}

// --- binding ------------------------------------------------------------

void ProgrammingPage::bindPageProperty(const QString &property, const QString &member, const QString &column)
{
    // bindPage() binds this to the page's own property, unless a field of the same name has a
    // control, which then becomes the target.
    m_pageBindings << Binding { property, member, column };
}

void ProgrammingPage::setBindingOrder(const QStringList &properties)
{
    m_bindingOrder = properties;
}

// Lists the fields' bindings in declaration order, then the page's own. A binding order must cover
// them exactly: each one placed is taken out of declared, so a name without a binding throws, and
// so does a binding left over.
QList<ProgrammingPage::Binding> ProgrammingPage::bindings(int revision) const
{
    QList<Binding> declared;
    QStringList skipped;
    for (const PageField &f : m_fields) {
        if (f.member.isEmpty() || f.column.isEmpty())
            continue;
        const PageRule *bound = f.findRule(PageRule::Kind::BoundInRevisions);
        if (bound && !bound->inRevision(revision)) {
            // Remembered so that one order serves all revisions. With two fields bound in 1..5 and
            // from 6 on, revision 4 skips the second, yet the order may still name it.
            skipped << f.property.toLower();
            continue;
        }
        declared << Binding { f.property, f.member, f.column };
    }
    declared << m_pageBindings;
    if (m_bindingOrder.isEmpty())
        return declared;
    QList<Binding> ordered;
    for (const QString &name : m_bindingOrder) {
        // A name listed twice throws the second time unless another binding has that name, since
        // the first one has been taken out by then.
        auto it = std::find_if(declared.begin(), declared.end(),
            [&name](const Binding &b) { return sameName(b.property, name); });
        if (it != declared.end()) {
            ordered << *it;
            declared.erase(it);
        } else if (!skipped.contains(name.toLower())) {
            throw std::invalid_argument(
                QStringLiteral("the binding order names %1, which the page does not bind")
                    .arg(name)
                    .toStdString());
        }
    }
    if (!declared.isEmpty())
        throw std::invalid_argument(
            QStringLiteral("the binding order leaves out %1").arg(declared.first().property).toStdString());
    return ordered;
}

int ProgrammingPage::bindPage(
    BindingCollection *customer, BindingCollection *partition, BindingCollection *system)
{
    return bindPage(customer, partition, system, panelRev());
}

// hostRevision decides only which fields are bound; the rules go by the page's own revision. The
// result counts the bindings that were made, so a missing collection or a failed add lowers it.
int ProgrammingPage::bindPage(
    BindingCollection *customer, BindingCollection *partition, BindingCollection *system, int hostRevision)
{
    // Taken before m_binding is set: bindings() can throw, and the page would then count as
    // loading from that point on.
    const QList<Binding> list = bindings(hostRevision);
    m_binding = true;
    // Lists and ranges are set up first, so a control already has its entries and maximum when the
    // binding gives it a value.
    applyRules();
    int bound = 0;
    for (const Binding &b : list) {
        // A member named neither Customer nor Partition goes to the system collection.
        BindingCollection *collection = sameName(b.member, QStringLiteral("Customer")) ? customer
            : sameName(b.member, QStringLiteral("Partition"))                          ? partition
                                                                                       : system;
        if (!collection) {
            qCWarning(lcPages) << "no" << b.member << "collection to bind" << b.property;
            continue;
        }
        QObject *target = this;
        QString property = b.property;
        if (const PageField *f = field(b.property); f && f->control) {
            target = f->control;
            property = QString::fromLatin1(valuePropertyOf(*f));
        }
        if (collection->add(target, property, b.column))
            ++bound;
        else
            qCWarning(lcPages) << "could not bind" << b.property << "to" << b.member << b.column;
        // Connected once for each collection; otherwise a single row move would run all the rules
        // once for every field bound to it.
        if (!m_collections.contains(collection)) {
            m_collections << collection;
            // Rules follow the row (a partition change).
            if (RecordSet *rows = collection->recordSet())
                connect(rows, &RecordSet::currentChanged, this, qOverload<>(&ProgrammingPage::applyRules));
        }
    }
    m_binding = false;
    // A second run, because EnabledWhen rules depend on values that were loaded while m_binding
    // held them back.
    applyRules();
    return bound;
}

// True during bindPage() and while any bound collection loads. onFieldNotified() relies on it to
// tell loading from editing. A collection deleted since is passed over.
bool ProgrammingPage::isLoadingValues() const
{
    if (m_binding)
        return true;
    return std::any_of(m_collections.begin(), m_collections.end(),
        [](const QPointer<BindingCollection> &c) { return c && c->isLoading(); });
}

// --- grids --------------------------------------------------------------

QList<RecordSetGridView *> ProgrammingPage::grids() const
{
    QList<RecordSetGridView *> result;
    for (const auto &grid : m_grids) {
        if (grid)
            result << grid;
    }
    return result;
}

void ProgrammingPage::tellRefusals(RecordSetGridView *grid)
{
    // Every refusal's text is shown here; a conversion that has already told
    // the operator (a panel text's unknown word) refuses without one.
    if (RecordSetModel *model = grid->recordSetModel()) {
        // The grid is the context object, so the connection ends with it and the captured pointer
        // is not used afterwards.
        connect(model, &RecordSetModel::editRefused, grid,
            [grid, model](int, int column, const QString &message) {
                if (message.isEmpty())
                    return;
                // A refusal whose column lies outside the model gets an empty title instead of
                // reading past the columns.
                const QString title = column >= 0 && column < model->columnCount()
                    ? model->column(column).refusalTitle
                    : QString();
                MessageBoxService::instance()->messageBox(grid, message, MessageBoxService::OkOnly, title);
            });
    }
}

void ProgrammingPage::openCellWindows(RecordSetGridView *grid, PageRowModel *model)
{
    // Queued: the commit that asked for the window has returned, and its
    // editor is closed, when the window opens.
    connect(
        model, &PageRowModel::cellWindowsWaiting, grid,
        [grid, model] {
            const QList<PageRowModel::CellWindow> windows = model->takeCellWindows();
            if (windows.isEmpty())
                return;
            // Opening a window runs other code that may delete the grid, so the guard is read
            // again before each window and before the grid is brought to the front.
            const QPointer<RecordSetGridView> alive(grid);
            for (const PageRowModel::CellWindow &open : windows) {
                if (alive)
                    open(grid);
            }
            if (!alive || !grid->isVisible())
                return;
            // The operator goes on in the grid.
            ChildWindow::bringToFront(grid);
        },
        Qt::QueuedConnection);
}

PageRowModel *ProgrammingPage::addGrid(RecordSetGridView *grid, const QList<PageField> &columns)
{
    auto *model = qobject_cast<PageRowModel *>(grid->recordSetModel());
    // A grid that arrives with a model of another class keeps it. It gets columns, widths and
    // rules, but no declare() calls and no cell windows, and the result is null.
    if (!model && !grid->recordSetModel()) {
        model = new PageRowModel(grid);
        grid->setRecordSetModel(model);
    }
    m_grids << grid;
    // Only now is a model certain to be set, and the refusals are connected to that model.
    tellRefusals(grid);
    if (model)
        openCellWindows(grid, model);
    if (RecordSetModel *any = grid->recordSetModel())
        any->setColumns(gridColumns(columns));
    for (int c = 0; c < columns.size(); ++c) {
        if (model)
            model->declare(c, columns.at(c));
        if (columns.at(c).columnWidth > 0)
            grid->setColumnWidth(c, columns.at(c).columnWidth);
    }
    // listInputs needs one entry per column, since applyGridRules() reads and writes it by column
    // number.
    m_gridDeclarations << GridDeclaration { grid, columns, QStringList(columns.size(), QString()) };
    applyGridRules();
    return model;
}

// Applies the visibility and list rules to grid columns; other kinds have no effect here. As for
// fields, the first matching list rule wins and a list is built again only when its key changes.
void ProgrammingPage::applyGridRules()
{
    const int revision = panelRev();
    for (GridDeclaration &declaration : m_gridDeclarations) {
        RecordSetGridView *grid = declaration.grid;
        RecordSetModel *model = grid ? grid->recordSetModel() : nullptr;
        if (!model)
            continue;
        for (int c = 0; c < declaration.columns.size(); ++c) {
            const PageField &column = declaration.columns.at(c);
            bool visible = true;
            bool listChosen = false;
            for (const PageRule &rule : column.rules) {
                if (rule.kind == PageRule::Kind::ShownInRevisions)
                    visible = visible && rule.inRevision(revision);
                const bool list = rule.kind == PageRule::Kind::ItemsUpToLimit
                    || (rule.kind == PageRule::Kind::ItemsInRevisions && rule.inRevision(revision));
                if (!list || listChosen)
                    continue;
                listChosen = true;
                const QString inputs = QStringLiteral("%1/%2/%3")
                                           .arg(int(&rule - column.rules.constData()))
                                           .arg(limit(rule.name))
                                           .arg(revision);
                if (declaration.listInputs.at(c) != inputs) {
                    declaration.listInputs[c] = inputs;
                    model->setColumnItems(c, rule.listFor(limit(rule.name), revision));
                }
            }
            // A column declared hidden stays hidden whatever its rules say; they can only hide
            // more.
            grid->setColumnHidden(c, !visible || column.hiddenColumn);
        }
    }
}

void ProgrammingPage::detachGrids()
{
    for (RecordSetGridView *grid : grids()) {
        // Committed while the model is still attached, so the edit can reach its record set. A
        // refusal does not stop the detaching.
        grid->commitPendingEdit();
        if (RecordSetModel *model = grid->recordSetModel())
            model->detach();
    }
}

void ProgrammingPage::attachGrids()
{
    for (RecordSetGridView *grid : grids()) {
        if (RecordSetModel *model = grid->recordSetModel())
            model->attach();
    }
}

// --- checks -------------------------------------------------------------

int ProgrammingPage::fieldIndexOf(const QWidget *widget) const
{
    // The widget may be the control or anything inside it. When fields share a control, the first
    // one declared is found.
    for (int i = 0; i < m_fields.size(); ++i) {
        const QWidget *control = m_fields.at(i).control;
        if (control && (control == widget || control->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

// Checks one field and returns whether its entry may stand. The built-in conversion comes first,
// then the field's own check, and text is committed only after both. A refusal clears m_valid and
// returns the focus to the control.
bool ProgrammingPage::runCheck(int index)
{
    // A message box opened by a check moves the focus and could start another check. The nested
    // call refuses nothing, so the operator gets one message.
    if (m_checking)
        return true;
    const PageField &f = m_fields.at(index);
    if (!f.control)
        return true;
    m_checking = true;
    bool ok = true;
    QVariant value;
    QString accepted;
    auto *text = qobject_cast<CheckedTextBox *>(f.control.data());
    auto *time = qobject_cast<NullableTimeEdit *>(f.control.data());
    // An entry refused before and not changed since is refused again without
    // a word when the focus leaves it (the operator has been told once); a
    // new attempt to leave the page tells again.
    const QString entry = text ? text->text() : QString();
    if (text && index == m_refusedField && entry == m_refusedEntry && !m_tellAgain) {
        m_checking = false;
        rejectEntry(f.control);
        return false;
    }
    if (text && text->isChecking()) {
        // No value means the text was refused. An accepted text may differ from what was typed,
        // and it is this corrected form that the field's check sees.
        const std::optional<QString> corrected = f.typedText(text->text(), true);
        ok = corrected.has_value();
        accepted = corrected.value_or(QString());
        value = accepted;
    } else if (time) {
        ok = time->commitEntry();
        if (!ok)
            MessageBoxService::instance()->messageBox(
                QStringLiteral("'%1' is not a time (h:mm AM or PM).").arg(time->text()),
                MessageBoxService::OkOnly);
        // Read after the commit, so it is the value of the time just typed.
        value = time->value();
    } else {
        value = fieldValue(f.property);
    }
    // Still under m_checking, so a message the check shows does not set off a second one.
    if (ok && f.check)
        ok = f.check(this, value);
    // Waits for the field's check as well; until then a refused text stays on screen without being
    // committed.
    if (ok && text && text->isChecking())
        text->commitEntry(accepted);
    m_checking = false;
    if (!ok) {
        // Only text boxes are remembered; a refused time or list value is told each time it is
        // left.
        m_refusedField = text ? index : -1;
        m_refusedEntry = entry;
        rejectEntry(f.control);
    } else if (index == m_refusedField) {
        // Once the field has been accepted, typing the earlier refused text again brings its
        // message again.
        m_refusedField = -1;
    }
    return ok;
}

void ProgrammingPage::rejectEntry(QWidget *field)
{
    m_valid = false;
    // A check may have deleted the control, so null is allowed; m_valid is cleared all the same.
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

bool ProgrammingPage::eventFilter(QObject *watched, QEvent *event)
{
    // The window losing activation (a message box, the validating form) is no leaving of the field.
    const bool leaving = event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason;
    if (leaving && !m_checking) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const int index = widget ? fieldIndexOf(widget) : -1;
        if (index >= 0) {
            // Moving within one field (an option frame's buttons) is no leaving.
            QWidget *next = QApplication::focusWidget();
            const QWidget *control = m_fields.at(index).control;
            if (!(next && control && (next == control || control->isAncestorOf(next))))
                runCheck(index);
        }
    }
    // The event goes on even after a refusal; what brings the operator back is rejectEntry()
    // setting the focus.
    return QWidget::eventFilter(watched, event);
}

// --- declaration --------------------------------------------------------

PageBuilder ProgrammingPage::declare(QBoxLayout *into)
{
    auto *columns = new QHBoxLayout;
    if (into) {
        into->addLayout(columns);
    } else if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        box->addLayout(columns);
    } else {
        auto *top = new QVBoxLayout(this);
        top->addLayout(columns);
        // Takes up the spare height, so the columns stay at the top of the page.
        top->addStretch();
    }
    return PageBuilder(this, columns);
}

PageBuilder &PageBuilder::column()
{
    m_column = new QVBoxLayout;
    m_columns->addLayout(m_column);
    // Keeps a short column at the top instead of centred beside a taller one.
    m_columns->setAlignment(m_column, Qt::AlignTop);
    // Ends the section of the column before; without this the next field would still land in the
    // old form.
    m_section = nullptr;
    m_form = nullptr;
    return *this;
}

PageBuilder &PageBuilder::section(const QString &title)
{
    if (!m_column)
        column();
    m_section = new QGroupBox(title, m_page);
    m_form = new QFormLayout(m_section);
    m_column->addWidget(m_section);
    return *this;
}

// Fields added without a section go into a plain form directly in the column. It is made on first
// use and shared until column() or section() starts another place.
QFormLayout *PageBuilder::form()
{
    if (!m_form) {
        if (!m_column)
            column();
        m_form = new QFormLayout;
        m_column->addLayout(m_form);
    }
    return m_form;
}

PageBuilder &PageBuilder::field(const PageField &field)
{
    QFormLayout *rows = form();
    // Read before addField() appends: with three fields declared, the new one gets index 3.
    const int index = int(m_page->m_fields.size());
    m_page->addField(field, m_section ? static_cast<QWidget *>(m_section) : m_page);
    m_page->placeInForm(index, rows);
    return *this;
}

// The widget gets a row but no PageField, so rules, bindings and runCheck() do not reach it.
PageBuilder &PageBuilder::widget(QWidget *widget)
{
    form()->addRow(widget);
    return *this;
}
