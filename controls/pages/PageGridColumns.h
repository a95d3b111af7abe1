#pragma once

#include "platform/ui/GridColumn.h"

#include <memory>

class QAbstractButton;
class RecordSet;
class TextDescriptor;

// The grid helpers of the pages that the platform grid cannot know:
// panel text columns shown and edited through a text descriptor, and the
// add and delete buttons that follow the number of rows.
namespace PageGridColumns {

// A panel text column: the stored descriptor list is shown as its words,
// and typed words are stored as a descriptor list (Null for an empty text).
// An edit whose words the vocabulary lacks is cancelled after the
// descriptor has told the operator which word it is.
GridColumn descriptorText(const QString &caption, const QString &field, std::shared_ptr<TextDescriptor> descriptor);

// The add button only while there are fewer rows than the limit, the delete
// button only while there is a row.
void updateRowButtons(const RecordSet *rows, QAbstractButton *add, QAbstractButton *remove, int limit);

} // namespace PageGridColumns
