/*
 * Stacks one radio button per offered item and uses the item's value as the option index, so
 * button order and stored value are independent.
 */
#include "FlagOptionFrame.h"

#include "platform/ui/GridColumn.h"

#include <QRadioButton>
#include <QVBoxLayout>

FlagOptionFrame::FlagOptionFrame(
    const QString &caption, const QList<GridValueItem> &options, const QString &toolTip, QWidget *parent)
    : OptionFrame(parent)
{
    setCaption(caption);
    setToolTip(toolTip);
    auto *layout = new QVBoxLayout(this);
    for (const GridValueItem &item : options) {
        auto *option = new QRadioButton(item.text, this);
        // The items need the values 0 and 1, since setFlagValue selects no other index.
        setOptionIndex(option, item.value.toInt());
        option->setToolTip(toolTip);
        layout->addWidget(option);
    }
}
