#pragma once

#include "PageField.h"
#include "PageRowModel.h"
#include "controls/inputs/PartitionControl.h"
#include "platform/ui/RecordSetGridView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class BindingCollection;
class PageBuilder;
class QBoxLayout;
class QFormLayout;
class QGroupBox;

// What every programming page shares: the validation the host runs before
// it leaves the page (isValid, under frmValidating), the limits the host
// hands in before the data (partitionMax, sensorMax, panelRev and a page's
// own counts), the UL 864 switch, the partition selector and its
// partitionChange, the bound fields with their rules, and the grids that
// isValid commits and that are let go of around a save.
//
// How to declare a page
// ---------------------
// A page is a short declaration plus the rules its own behaviour needs. In
// the constructor:
//
//   setValidation({ "Sample" });  // the title frmValidating shows
//   declare()                     // columns of sections, in Tab order
//       .section("&Sirens")
//       .field(PageField::partition("SirenTimeOut", "SirenTimeOut")
//                  .label("Siren &time-out").range(1, 255).tip("xx012"))
//       .field(PageField::partition("Chime", "Chime").label("C&hime").ul864Forbidden())
//       .column()
//       .section("Keyfob")
//       .field(PageField::partition("KeyfobArmKey", "KeyfobArmKeyAssign")
//                  .label("&Arm key").values({})
//                  .rule(PageRule::upToLimit("SensorMax").startingWith({ { 0, "OFF" } })));
//   // The page's own properties, bound after its fields:
//   bindPageProperty("PartitionNumber", "Partition", "PartitionNumber");
//   bindPageProperty("NonUL864", "System", "NonUL864System"); // load-only
//   // Only when the host's order differs from the declaration's:
//   setBindingOrder({ "PartitionNumber", "SirenTimeOut", ... });
//
// The framework makes each control from its field (kind, range, factor,
// list, character set, padding, menu-code tip, locked), lays sections out as
// group boxes with a form each, gives labels their buddies, and evaluates the
// rules when the page is bound, when limits or the revision change, on a
// partition change and on each notification. The host binds a page with one
// call, bindPage(customer, partition, system). A control that a form cannot
// lay out is placed by hand (PageField::placed) and is still bound and ruled.
// Page code tells a loaded value from an operator's edit by fieldEdited() (or
// isLoadingValues()), reads fields with fieldValue() and field(), and keeps
// counts of its own as limits (setLimit() from a Q_PROPERTY setter) that
// rules can name.
//
// Grid pages declare their columns with the same PageField and hand the grid
// over with them: addGrid(grid, columns) is the only way a page has a grid.
// It gives the grid's PageRowModel its columns with their row rules (cells
// computed from the row, edited through another column, converted, locked,
// coloured, checked with the row in hand, lists and tips by row), commits the
// grid in isValid, lets it go around a save, applies the columns' rules
// (hidden by revision, lists from limits) and shows every refused entry's
// text. The Authority levels page (zones/KorvelAuthorityLevels) is the
// smallest example:
//
//   m_grid->setRecordSetModel(m_model);
//   const QString table = "tblAuthorityLevels";
//   addGrid(m_grid, {
//       PageField::grid(table, "PartitionNumber").label("Part. #").locked(),
//       PageField::grid(table, "AuthorityLevel").label("Level").locked(),
//       PageField::grid(table, "Level1Arming").label("Level 1 arming"),   // a Yes/No column: a tick
//       ...
//       PageField::grid(table, "Notes").label("Comments").length(50) });
//   void dataSourceChanged() override { m_model->setRecordSet(source->ProgrammableAuthorityLevel()); }
//
// Helpers for grid pages (PageGridColumns): updateRowButtons() for the add and delete buttons, deleteRows()
// with the page's questions (and its word on each row), lowestFree() and lowestFreeNumber() for a new row's
// number; the grid (RecordSetGridView) has record selectors with selectedBookmarks() in selection order, and
// its cells edit times ("h:mm AP", may be empty), dates (a month calendar), lists (over the cell) or through
// a column's dialog.
class ProgrammingPage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int partitionMax READ partitionMax WRITE setPartitionMax)
    Q_PROPERTY(int sensorMax READ sensorMax WRITE setSensorMax)
    Q_PROPERTY(int panelRev READ panelRev WRITE setPanelRev)
    Q_PROPERTY(bool nonUL864 READ isNonUL864 WRITE setNonUL864)
    Q_PROPERTY(QObject *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(
        int partitionNumber READ partitionNumber WRITE setPartitionNumber NOTIFY partitionNumberChanged)

public:
    // Which steps of the validation a page runs (the rest are skipped).
    struct Validation {
        QString title; // the data name shown
        bool showForm = true; // frmValidating while validating
        bool checkFocusedField = true; // run the check of the field holding the focus
        bool runEvents = true; // let pending window events run
        bool moveFocus = true; // move the focus off the page, which commits the last entry
        bool runEventsAgain = true; // let events run after the focus moved
    };

    // One binding the host adds: page property <- column of the member's current row.
    struct Binding {
        QString property;
        QString member;
        QString column;
        bool operator==(const Binding &other) const = default;
    };

    explicit ProgrammingPage(QWidget *parent = nullptr);
    ~ProgrammingPage() override;

    // True when the page may be left or saved. Never throws for a bad entry:
    // the field that refused it has told the operator and holds the focus.
    Q_INVOKABLE bool isValid();

    int partitionMax() const { return limit(QStringLiteral("PartitionMax")); }
    void setPartitionMax(int max);
    int sensorMax() const { return limit(QStringLiteral("SensorMax")); }
    void setSensorMax(int max);
    int panelRev() const { return limit(QStringLiteral("PanelRev")); }
    void setPanelRev(int revision);
    // A limit by name, without regard to case (0 when never set).
    int limit(const QString &name) const;
    bool isNonUL864() const { return m_nonUL864; }
    // Enables (true) or disables the rows forbidden by UL 864; values stay.
    void setNonUL864(bool nonUL864);
    QObject *dataSource() const { return m_dataSource; }
    void setDataSource(QObject *dataSource);
    // The partition shown by the page's selector (1 when it has none).
    int partitionNumber() const;
    void setPartitionNumber(int partition);

    // The host's one call: binds the page's fields and own properties, in
    // the page's binding order, each to the collection of its member (a
    // collection the page does not use may be null). Returns how many were bound.
    Q_INVOKABLE int bindPage(
        BindingCollection *customer, BindingCollection *partition, BindingCollection *system);
    // The same, with the bindings chosen by the host's panel revision (the
    // pager id binds to the number or the text box by the window's revision,
    // which the page itself may not know yet).
    int bindPage(BindingCollection *customer, BindingCollection *partition, BindingCollection *system,
        int hostRevision);
    // The bindings bindPage adds, in order, for a panel revision.
    QList<Binding> bindings(int revision) const;
    QList<Binding> bindings() const { return bindings(panelRev()); }
    // True while a binding loads values (binding, a partition change): a
    // field change then is no operator's edit.
    bool isLoadingValues() const;

    QList<PageField> fields() const { return m_fields; }
    const PageField *field(const QString &property) const;
    QWidget *fieldControl(const QString &property) const;
    QVariant fieldValue(const QString &property) const;
    void setFieldValue(const QString &property, const QVariant &value);

    QList<RecordSetGridView *> grids() const;
    // Around a save of the account: the grids let go of their record sets
    // and take them up again afterwards.
    void detachGrids();
    void attachGrids();

    Validation validation() const { return m_validation; }

    // The control's property that holds a field's value.
    static QByteArray valuePropertyOf(const PageField &field);

Q_SIGNALS:
    // The operator chose another partition in the page's selector.
    void partitionChange(int newPartition);
    void partitionNumberChanged();
    // A field's control notified a change of its value (loaded or edited).
    void fieldChanged(const QString &property);
    // The operator changed a field (not a binding loading it).
    void fieldEdited(const QString &property);

protected:
    friend class PageBuilder;

    void setValidation(const Validation &validation) { m_validation = validation; }
    // Sections of fields in columns, in declaration (and Tab) order.
    PageBuilder declare(QBoxLayout *into = nullptr);
    // Makes the controls of fields placed by the page itself (or takes the
    // ones they bring); returns them in order.
    QList<QWidget *> addFields(const QList<PageField> &fields);
    // Puts fields' labels and controls into a form layout of the page's own.
    void addToForm(QFormLayout *form, const QStringList &properties);
    // A property of the page itself that the host binds (limits and
    // NonUL864 load-only, PartitionNumber); bound after the fields unless
    // setBindingOrder says otherwise.
    void bindPageProperty(const QString &property, const QString &member, const QString &column);
    // The order of the host's bindings, by property; every bound field and
    // page property must be named.
    void setBindingOrder(const QStringList &properties);
    // Grid columns from field declarations.
    static QList<GridColumn> gridColumns(const QList<PageField> &columns);
    // A limit of the page's own (a count of tblSystem): rules see it.
    void setLimit(const QString &name, int value);

    void setPartitionControl(PartitionControl *selector);
    PartitionControl *partitionControl() const { return m_partition; }
    // A grid of the page, its columns declared as fields: the grid's model
    // (its own PageRowModel, or one made here) gets them as its columns with
    // their row rules; their rules hide columns by revision and build list
    // columns from limits like a form's fields; isValid commits the grid (in
    // the order grids are added) and is false while it holds a refused cell;
    // the grid lets go of its record set around a save; and every refusal's
    // text is shown here, in a box of the grid's window.
    PageRowModel *addGrid(RecordSetGridView *grid, const QList<PageField> &columns);

    // Evaluates every rule again (the framework calls it on its occasions).
    void applyRules();
    // A field refused its entry: the page is not valid and the field keeps
    // the focus.
    void rejectEntry(QWidget *field);
    // The page's own checks, after the grids are committed.
    virtual bool pageChecks() { return true; }
    // Limits or the data source arrived.
    virtual void limitsChanged() { }
    virtual void dataSourceChanged() { }

    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void controlNotified();

private:
    QWidget *makeControl(PageField &field, QWidget *parent);
    QWidget *addField(PageField field, QWidget *parent);
    void placeInForm(int index, QFormLayout *form);
    int fieldIndexOf(const QWidget *widget) const;
    int fieldIndex(const QString &property) const;
    bool runCheck(int index);
    // Only the rules that follow other fields (on a notification), or all of them.
    void applyRules(int index, bool fieldRulesOnly = false);
    void applyGridRules();
    // Every refusal's text is shown in a box of the grid's window.
    void tellRefusals(RecordSetGridView *grid);
    // The windows the grid's cells ask for open after the commit, parented
    // to the grid's window; the grid has the focus again afterwards.
    void openCellWindows(RecordSetGridView *grid, PageRowModel *model);
    void onFieldNotified(const QString &property);

    QList<PageField> m_fields;
    QList<QPointer<QFormLayout>> m_forms; // per field, the form holding its row
    QList<QString> m_listInputs; // per field, the limit and revision its list was built for
    QList<Binding> m_pageBindings;
    QStringList m_bindingOrder;
    QList<QPointer<BindingCollection>> m_collections;
    QList<QPointer<RecordSetGridView>> m_grids;
    struct GridDeclaration {
        QPointer<RecordSetGridView> grid;
        QList<PageField> columns;
        QStringList listInputs;
    };
    QList<GridDeclaration> m_gridDeclarations;
    QPointer<PartitionControl> m_partition;
    QPointer<QObject> m_dataSource;
    QHash<QString, int> m_limits; // lower-case name
    Validation m_validation;
    bool m_nonUL864 = true;
    bool m_valid = true;
    // The text field whose entry was last refused, and that entry.
    int m_refusedField = -1;
    QString m_refusedEntry;
    bool m_checking = false;
    // isValid checks the fields: an entry refused before is told again.
    bool m_tellAgain = false;
    bool m_binding = false;
    bool m_applying = false;
};

// The chained declaration of a page's sections (see ProgrammingPage).
class PageBuilder
{
public:
    // Starts the next column of sections.
    PageBuilder &column();
    // A group box with a form, in the current column.
    PageBuilder &section(const QString &title);
    PageBuilder &field(const PageField &field);
    // A widget of the page's own as a full row of the current section.
    PageBuilder &widget(QWidget *widget);
    QGroupBox *currentSection() const { return m_section; }

private:
    friend class ProgrammingPage;
    PageBuilder(ProgrammingPage *page, QBoxLayout *columns)
        : m_page(page)
        , m_columns(columns)
    {
    }
    QFormLayout *form();

    ProgrammingPage *m_page;
    QBoxLayout *m_columns;
    QBoxLayout *m_column = nullptr;
    QGroupBox *m_section = nullptr;
    QFormLayout *m_form = nullptr;
};
