#pragma once

#include "PageRule.h"
#include "platform/ui/GridColumn.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

class ProgrammingPage;
class TextDescriptor;

// One column of a table as a page shows it: the bound property of a form
// (made into a control) or a grid column (made into a GridColumn). Declared
// from the table catalog, which gives the kind, the size, the nullability
// and, for numbers, the range of the kind; the chained setters add what the
// catalog cannot know. An unknown table or column throws at once, with its
// name, so a wrong declaration fails when its page is created.
//
//   PageField::partition("SirenTimeOut", "SirenTimeOut").label("Siren &time-out").range(1, 255).tip("xx012")
struct PageField {
    using Kind = GridColumn::Kind;
    using Unoffered = GridColumn::Unoffered;
    // How typed letters are taken: as typed (FilterValidator), or upper-cased (FilterValidatorUC).
    enum class LetterCase { AsTyped, UpperCase };

    // A check of the entry, run when the field is left and by IsValid: false
    // refuses it (the check has told the operator why).
    using Check = std::function<bool(ProgrammingPage *page, const QVariant &value)>;

    // What a grid column knows of its row (the row as the grid shows it,
    // pending edit included; the page reads it through its grid's model).
    using RowText = std::function<QString(int row)>;
    using RowTest = std::function<bool(int row)>;
    using RowItems = std::function<QList<GridValueItem>(int row)>;
    // An entry checked with its row in hand: the value to take (corrected
    // where the rule corrects), or nothing to refuse it, with the text the
    // operator is shown in *error (left empty when the check has spoken).
    using RowCheck = std::function<std::optional<QVariant>(int row, const QVariant &edited, QString *error)>;
    using AfterWrite = std::function<void(int row)>;
    using RowColour = std::function<QColor(int row)>;
    // The page's panel-text vocabulary as it stands (built once the account
    // is open); nullptr before.
    using Vocabulary = std::function<TextDescriptor *()>;
    struct RowLock {
        RowTest test;
        QColor background;
    };

    QString property; // the page's name of the value (what the host binds)
    QString member; // "Customer", "System", "Partition"; empty for a grid column or an unbound field
    QString table;
    QString column;
    Kind kind = Kind::Text;
    // A Yes/No column (-1 for true): its option group writes -1 for Yes.
    bool isFlag = false;
    bool nullable = true;
    int minimum = 0;
    int maximum = 0;
    int increment = 1;
    float factor = 1.0f;
    QString format;
    QString labelText; // a form's label (with its mnemonic) or a grid's caption
    QString toolTip; // the menu code
    bool isLocked = false;
    int maxLength = 0;
    QList<GridValueItem> items;
    QList<PageRule> rules;
    QString charSet; // empty: any character
    LetterCase letterCase = LetterCase::AsTyped;
    int padWidth = 0; // left-padded with "0" to this width
    Unoffered unoffered = Unoffered::KeepShown;
    QByteArray boundProperty; // the control's property that holds the value; empty: its USER property
    Check check;
    int columnWidth = 0;
    bool refusalKeepsCell = true;
    // Grid columns: the rules that depend on the row.
    RowText computedText; // the cell shows this instead of a field
    QString storedField; // edits go to the column showing this field
    QList<RowLock> rowLocks;
    RowColour rowBackground;
    GridColumn::DisplayFunction display;
    GridColumn::ParseFunction parse;
    QString refusalBoxTitle;
    GridColumn::DialogFunction dialogEdit;
    RowCheck rowCheck;
    AfterWrite afterWriteRow;
    RowItems rowItems;
    RowText rowTip;
    bool hiddenColumn = false;
    bool typedNumbersTaken = false;
    bool keySorted = false;
    // What the column's type can hold (numbers); range() must stay inside it.
    int typeMinimum = INT_MIN;
    int typeMaximum = INT_MAX;
    // Made by the page from the declaration, or given by the page (placed by hand).
    QPointer<QWidget> control;
    QPointer<QWidget> labelWidget;

    // A bound property of a form: page property <- column of the member's current row.
    static PageField customer(const QString &property, const QString &column);
    static PageField system(const QString &property, const QString &column);
    static PageField partition(const QString &property, const QString &column);
    // The same with the label and the menu code, as the form pages declare
    // most fields: PageField::partition("SirenTimeOut", "SirenTimeOut", "Siren &time-out", "xx012").
    static PageField customer(
        const QString &property, const QString &column, const QString &label, const QString &menuCode = {});
    static PageField system(
        const QString &property, const QString &column, const QString &label, const QString &menuCode = {});
    static PageField partition(
        const QString &property, const QString &column, const QString &label, const QString &menuCode = {});
    // A column shown by a grid (its caption from label()).
    static PageField grid(const QString &table, const QString &column);
    // A grid column without a field: its cells show what the page computes
    // from their row (locked; a header click sorts by the key column).
    static PageField shown(const QString &caption, RowText text);
    // A form control the page fills itself (no column); kind as given.
    static PageField unbound(const QString &property, Kind kind);

    PageField &label(const QString &text);
    PageField &as(Kind k);
    PageField &range(int min, int max);
    PageField &scale(float by, const QString &displayFormat = {});
    PageField &step(int by);
    PageField &values(const QList<GridValueItem> &entries); // a drop-down list (grid: a value list)
    // Option buttons (grid: a value list). Over a Yes/No column option 0 is
    // No and option 1 Yes, written as -1; otherwise the chosen code is written.
    PageField &options(const QList<GridValueItem> &entries);
    PageField &popup(const QList<GridValueItem> &entries); // grid: the value chosen from a list over the cell
    PageField &length(int characters);
    PageField &tip(const QString &menuCode);
    PageField &locked(bool on = true);
    PageField &chars(const QString &set, LetterCase letters = LetterCase::AsTyped);
    PageField &pad(int width);
    PageField &rule(const PageRule &r);
    PageField &ul864Forbidden() { return rule(PageRule::ul864Forbidden()); }
    PageField &whenUnoffered(Unoffered policy);
    PageField &checkedBy(Check c);
    // A control with several values (KorvelProgCadence's bytes) names the one this field binds.
    PageField &bindAs(const QByteArray &controlProperty);
    PageField &width(int pixels);
    // The page places this control itself.
    PageField &placed(QWidget *own);
    // A refused entry in this grid column is only taken back: the cell
    // closes and the page may be left.
    PageField &refusalCancels(bool on = true);

    // Grid columns, by row:
    // the cell shows text computed from its row (the field only names the column);
    PageField &computed(RowText text);
    // edits (and what the cell shows) go to the column showing storedField;
    PageField &editedThrough(const QString &storedField);
    // cells of the rows the test picks are locked, with that background
    // (each call adds a rule; the first that locks a cell gives its colour);
    PageField &lockedWhen(RowTest test, const QColor &background = {});
    // cells get a background of their row's (an invalid colour: none);
    PageField &backgroundInRow(RowColour colour);
    // the stored value is shown as display(stored) and a typed text stored as
    // parse(typed) (which refuses with no value, the operator's text in *error);
    PageField &converted(GridColumn::DisplayFunction shown, GridColumn::ParseFunction typed = {});
    // a panel text: the stored descriptor list shown as the vocabulary's
    // words, typed words stored as a list (Null for an empty text); an entry
    // with a word the vocabulary lacks is refused once the descriptor has
    // named it; while there is no vocabulary the cells are locked and keep
    // what is stored;
    PageField &panelText(Vocabulary vocabulary);
    // the title of the box that tells a refused entry;
    PageField &refusalTitle(const QString &title);
    // the cell is edited in a dialog of the page's (its result stored as it is);
    PageField &editedInDialog(GridColumn::DialogFunction dialog);
    // an entry is checked (and may be corrected) with its row in hand;
    PageField &checkedInRow(RowCheck check);
    // runs after an entry was taken into the row (to change other cells);
    PageField &afterWrite(AfterWrite after);
    // a list whose entries depend on the row;
    PageField &itemsInRow(RowItems items);
    // a tool tip per cell;
    PageField &tipInRow(RowText tip);
    // the column is not shown (it holds what another column edits);
    PageField &hidden(bool on = true);
    // a list that also takes a typed number, which reaches the row check as typed;
    PageField &typedNumbers(bool on = true);
    // a header click sorts by the grid's key column.
    PageField &sortsByKey(bool on = true);

    bool hasRule(PageRule::Kind k) const;
    const PageRule *findRule(PageRule::Kind k) const;
    // The form of a typed text that may be stored: nothing when it is
    // refused (error 160 has been shown when showError).
    std::optional<QString> typedText(const QString &typed, bool showError) const;
    // The same, with the error box's text of a refusal in *error (not shown).
    std::optional<QString> typedText(const QString &typed, QString *error) const;
    // The grid column made from the declaration.
    GridColumn gridColumn() const;
    // The range a number of this column's catalog kind can hold.
    static std::pair<int, int> kindRange(const QString &table, const QString &column);

private:
    static PageField fromCatalog(const QString &table, const QString &column);
};
