#pragma once

#include "platform/ui/GridColumn.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class ProgrammingPage;
class QWidget;

// One bound property of a programming page, declared as a row: the page
// property's name, the data member and column it is bound to, the kind of
// control that edits it, and the control's range, factor, format, label,
// tool tip (menu code) and rules. The page framework makes the control,
// binds it, switches UL 864 options and runs the field's check.
struct PageField
{
    enum class Kind {
        CheckBox, // TFCheckbox, Boolean (Yes/No column)
        Number,   // NumberTranslator: raw value shown x factor, clamped to min..max
        List,     // NumToTextCombo: items of text and number
        Options,  // OptionFrame with one option button per item (value = index)
        Text,     // line edit, at most maxLength characters
        Date,     // date picker
    };
    enum Rule {
        NoRule = 0,
        Ul864Forbidden = 1, // disabled (value kept) while the system is bound by UL 864
    };

    // A check of the entry, run when the field loses the focus and by
    // IsValid: false refuses it (the check tells the operator why).
    using Check = std::function<bool(ProgrammingPage *page, const QVariant &value)>;

    QString property;
    QString member; // "Customer", "System" or "Partition"
    QString column;
    Kind kind = Kind::Text;
    int min = 0;
    int max = 255;
    int increment = 1;
    float factor = 1.0f;
    QString format;
    QString label;
    QString toolTip;
    int rules = NoRule;
    int maxLength = 0;
    QList<GridValueItem> items;
    Check check;
    // Made by the page from the row (or given by the page's own layout).
    QPointer<QWidget> control;
    QPointer<QWidget> labelWidget;

    static PageField checkBox(const QString &property, const QString &member, const QString &column,
                              const QString &label);
    static PageField number(const QString &property, const QString &member, const QString &column,
                            const QString &label, int min, int max, float factor = 1.0f,
                            const QString &format = {});
    static PageField list(const QString &property, const QString &member, const QString &column,
                          const QString &label, const QList<GridValueItem> &items);
    static PageField options(const QString &property, const QString &member, const QString &column,
                             const QString &label, const QList<GridValueItem> &items);
    static PageField text(const QString &property, const QString &member, const QString &column,
                          const QString &label, int maxLength);
    static PageField date(const QString &property, const QString &member, const QString &column,
                          const QString &label);

    PageField &tip(const QString &menuCode)
    {
        toolTip = menuCode;
        return *this;
    }
    PageField &ul864Forbidden()
    {
        rules |= Ul864Forbidden;
        return *this;
    }
    PageField &step(int by)
    {
        increment = by;
        return *this;
    }
    PageField &checkedBy(Check c)
    {
        check = std::move(c);
        return *this;
    }

    // The control's property that holds the value (what a binding binds).
    QByteArray valueProperty() const;
};
