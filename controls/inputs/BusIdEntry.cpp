/*
 * Reads a bus id from text, decides whether it is acceptable, and builds the widgets in which it
 * is typed. check() converts the entry with number(), turns the result back into text and compares
 * the two, and only then tests the range.
 */
#include "BusIdEntry.h"

#include "NumberText.h"
#include "platform/ui/GridColumn.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace BusIdEntry
{

qint64 number(const QString &entry)
{
    const double n = NumberText::leadingNumber(entry);
    // Bounding comes before rounding, so a huge entry gives 2147483647 instead of overflowing the
    // conversion.
    return qint64(std::llround(qBound(-2147483648.0, n, 2147483647.0)));
}

std::optional<QString> check(const QString &entry, const QString &charactersMessage)
{
    const qint64 n = number(entry);
    // The entry must read as the number itself, with or without leading zeros.
    const QString expected = (QStringLiteral("00000000") + QString::number(n)).right(entry.size());
    if (entry.size() > 0 && expected.compare(entry, Qt::CaseInsensitive) != 0)
        return charactersMessage;
    if (n < DeviceId::Minimum || n > DeviceId::Maximum) {
        // An empty entry counts as 0 and skips the comparison above; it gets the range text alone,
        // as there is nothing to quote.
        if (entry.isEmpty())
            return DeviceId::rangeMessage();
        return entry + QStringLiteral(" is invalid.") + QChar(13) + DeviceId::rangeMessage();
    }
    return std::nullopt;
}

Face buildFace(QDialog *dialog, const QString &caption)
{
    dialog->setWindowTitle(caption);
    // With CustomizeWindowHint only the hints named here apply, so the title bar has no close
    // button.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setModal(true);
    Face face;
    auto *label = new QLabel(QStringLiteral("Device  ID to Add"), dialog);
    face.text = new QLineEdit(dialog);
    face.text->setObjectName(QStringLiteral("txtID"));
    // Eight characters hold the largest id, 16777215, and match the eight zeros that check() puts
    // in front.
    face.text->setMaxLength(8);
    face.add = new QPushButton(QStringLiteral("Add"), dialog);
    face.add->setObjectName(QStringLiteral("cmdAdd"));
    face.add->setDefault(true);
    // Clicking Add must not take the focus first: the entry is checked when
    // Add acts, once.
    face.add->setFocusPolicy(Qt::TabFocus);
    face.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    face.cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *layout = new QVBoxLayout(dialog);
    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(label);
    entryRow->addWidget(face.text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(face.add);
    buttons->addWidget(face.cancel);
    layout->addLayout(entryRow);
    layout->addLayout(buttons);
    return face;
}

} // namespace BusIdEntry
