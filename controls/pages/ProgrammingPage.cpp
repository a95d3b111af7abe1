#include "ProgrammingPage.h"

#include "frmValidating.h"

#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/binding/BindingCollection.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

Q_LOGGING_CATEGORY(lcPages, "korvel.pages")

ProgrammingPage::ProgrammingPage(QWidget *parent) : QWidget(parent) {}

ProgrammingPage::~ProgrammingPage() = default;

bool ProgrammingPage::isValid()
{
    std::unique_ptr<frmValidating> form;
    if (m_validation.showForm) {
        form = std::make_unique<frmValidating>(this);
        form->setValidateName(m_validation.title);
        form->show();
    }
    m_valid = true;

    if (m_validation.checkFocusedField) {
        QWidget *focused = window()->focusWidget();
        if (focused && isAncestorOf(focused)) {
            const int index = fieldIndexOf(focused);
            if (index >= 0)
                runCheck(index);
        }
    }
    if (m_validation.runEvents)
        QCoreApplication::processEvents();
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
    for (const QPointer<RecordSetGridView> &grid : std::as_const(m_grids)) {
        if (grid)
            grid->commitPendingEdit();
    }
    if (!pageChecks())
        m_valid = false;
    if (form)
        form->hide();
    return m_valid;
}

void ProgrammingPage::setPartitionMax(int max)
{
    m_partitionMax = max;
    if (m_partition)
        m_partition->setMaximumPartition(max);
    limitsChanged();
}

void ProgrammingPage::setSensorMax(int max)
{
    m_sensorMax = max;
    limitsChanged();
}

void ProgrammingPage::setPanelRev(int revision)
{
    m_panelRev = revision;
    limitsChanged();
}

void ProgrammingPage::setNonUL864(bool nonUL864)
{
    m_nonUL864 = nonUL864;
    for (const PageField &field : std::as_const(m_fields)) {
        if (!(field.rules & PageField::Ul864Forbidden))
            continue;
        if (field.control)
            field.control->QWidget::setEnabled(nonUL864);
        if (field.labelWidget)
            field.labelWidget->setEnabled(nonUL864);
    }
}

void ProgrammingPage::setDataSource(QObject *dataSource)
{
    m_dataSource = dataSource;
    dataSourceChanged();
}

int ProgrammingPage::partitionNumber() const
{
    return m_partition ? m_partition->currentPartition() : 1;
}

void ProgrammingPage::setPartitionNumber(int partition)
{
    if (m_partition)
        m_partition->setCurrentPartition(partition);
    Q_EMIT partitionNumberChanged();
}

void ProgrammingPage::setPartitionControl(PartitionControl *selector)
{
    m_partition = selector;
    selector->setMaximumPartition(m_partitionMax);
    connect(selector, &PartitionControl::partitionChanged, this, &ProgrammingPage::partitionChange);
}

QWidget *ProgrammingPage::fieldControl(const QString &property) const
{
    for (const PageField &field : m_fields) {
        if (field.property.compare(property, Qt::CaseInsensitive) == 0)
            return field.control;
    }
    return nullptr;
}

QVariant ProgrammingPage::fieldValue(const QString &property) const
{
    for (const PageField &field : m_fields) {
        if (field.property.compare(property, Qt::CaseInsensitive) == 0 && field.control)
            return field.control->property(field.valueProperty().constData());
    }
    return {};
}

void ProgrammingPage::setFieldValue(const QString &property, const QVariant &value)
{
    for (const PageField &field : std::as_const(m_fields)) {
        if (field.property.compare(property, Qt::CaseInsensitive) == 0 && field.control)
            field.control->setProperty(field.valueProperty().constData(), value);
    }
}

int ProgrammingPage::bindFields(const QString &member, BindingCollection &bindings) const
{
    int bound = 0;
    for (const PageField &field : m_fields) {
        if (field.member.compare(member, Qt::CaseInsensitive) != 0 || !field.control)
            continue;
        if (bindings.add(field.control, QString::fromLatin1(field.valueProperty()), field.column))
            ++bound;
        else
            qCWarning(lcPages) << "could not bind" << field.property << "to" << member << field.column;
    }
    return bound;
}

QList<RecordSetGridView *> ProgrammingPage::grids() const
{
    QList<RecordSetGridView *> result;
    for (const auto &grid : m_grids) {
        if (grid)
            result << grid;
    }
    return result;
}

void ProgrammingPage::addGrid(RecordSetGridView *grid)
{
    m_grids << grid;
}

void ProgrammingPage::detachGrids()
{
    for (RecordSetGridView *grid : grids()) {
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

QList<QWidget *> ProgrammingPage::addFields(const QList<PageField> &fields)
{
    QList<QWidget *> controls;
    for (PageField field : fields) {
        if (!field.control)
            field.control = makeControl(field);
        QWidget *control = field.control;
        control->setObjectName(field.property);
        control->installEventFilter(this);
        const auto children = control->findChildren<QWidget *>();
        for (QWidget *child : children)
            child->installEventFilter(this);
        m_fields << field;
        controls << control;
    }
    return controls;
}

QWidget *ProgrammingPage::makeControl(PageField &field)
{
    const QString property = field.property;
    auto notify = [this, property] { Q_EMIT fieldChanged(property); };
    auto makeLabel = [this, &field] {
        auto *label = new QLabel(field.label, this);
        field.labelWidget = label;
    };
    switch (field.kind) {
    case PageField::Kind::CheckBox: {
        auto *box = new TFCheckbox(this);
        box->setCaption(field.label);
        box->setToolTips(field.toolTip);
        connect(box, &TFCheckbox::valueChanged, this, notify);
        return box;
    }
    case PageField::Kind::Number: {
        auto *ntr = new NumberTranslator(this);
        ntr->setFactor(field.factor);
        ntr->setDisplayFormat(field.format);
        ntr->setMin(field.min);
        ntr->setMax(field.max);
        ntr->setIncrement(field.increment);
        ntr->setToolTips(field.toolTip);
        connect(ntr, &NumberTranslator::valueChanged, this, notify);
        makeLabel();
        return ntr;
    }
    case PageField::Kind::List: {
        auto *n2t = new NumToTextCombo(this);
        for (int i = 0; i < field.items.size(); ++i) {
            n2t->setList(i, field.items.at(i).text);
            n2t->setItemData(i, field.items.at(i).value.toInt());
        }
        n2t->setToolTips(field.toolTip);
        connect(n2t, &NumToTextCombo::valueChanged, this, notify);
        connect(n2t, &NumToTextCombo::clicked, this, notify);
        makeLabel();
        return n2t;
    }
    case PageField::Kind::Options: {
        auto *frame = new OptionFrame(this);
        frame->setCaption(field.label);
        auto *layout = new QVBoxLayout(frame);
        for (const GridValueItem &item : std::as_const(field.items)) {
            auto *option = new QRadioButton(item.text, frame);
            OptionFrame::setOptionIndex(option, item.value.toInt());
            option->setToolTip(field.toolTip);
            layout->addWidget(option);
            connect(option, &QRadioButton::clicked, this, notify);
        }
        connect(frame, &OptionFrame::valueChanged, this, notify);
        return frame;
    }
    case PageField::Kind::Text: {
        auto *text = new QLineEdit(this);
        if (field.maxLength > 0)
            text->setMaxLength(field.maxLength);
        text->setToolTip(field.toolTip);
        connect(text, &QLineEdit::textChanged, this, notify);
        makeLabel();
        return text;
    }
    case PageField::Kind::Date: {
        auto *date = new QDateEdit(this);
        date->setCalendarPopup(true);
        date->setToolTip(field.toolTip);
        connect(date, &QDateEdit::dateChanged, this, notify);
        makeLabel();
        return date;
    }
    }
    return nullptr;
}

void ProgrammingPage::addToForm(QFormLayout *form, const QStringList &properties) const
{
    for (const QString &property : properties) {
        for (const PageField &field : m_fields) {
            if (field.property.compare(property, Qt::CaseInsensitive) != 0 || !field.control)
                continue;
            if (field.labelWidget)
                form->addRow(field.labelWidget, field.control);
            else
                form->addRow(field.control);
        }
    }
}

int ProgrammingPage::fieldIndexOf(const QWidget *widget) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const QWidget *control = m_fields.at(i).control;
        if (control && (control == widget || control->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

bool ProgrammingPage::runCheck(int index)
{
    const PageField &field = m_fields.at(index);
    if (!field.check || !field.control || m_checking)
        return true;
    m_checking = true;
    const bool ok = field.check(this, fieldValue(field.property));
    m_checking = false;
    if (!ok)
        rejectEntry(field.control);
    return ok;
}

void ProgrammingPage::rejectEntry(QWidget *field)
{
    m_valid = false;
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

bool ProgrammingPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_checking) {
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
    return QWidget::eventFilter(watched, event);
}
