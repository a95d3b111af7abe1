#include "StandardIcons.h"

#include <QApplication>
#include <QHash>

namespace StandardIcons
{

QIcon icon(QStyle::StandardPixmap picture)
{
    // Used from the GUI thread only, as every widget is.
    static QHash<int, QIcon> made;
    const auto found = made.constFind(int(picture));
    if (found != made.constEnd())
        return found.value();
    const QIcon icon = QApplication::style()->standardIcon(picture);
    made.insert(int(picture), icon);
    return icon;
}

} // namespace StandardIcons
