#pragma once

#include "PartitionPage.h"

#include <memory>

class PageRowModel;
class RecordSetGridView;
class TextDescriptor;

// The menu outputs of the account: a grid of every partition's menu outputs
// (type, spoken text, notes), and for the selected partition the outputs
// that menu outputs 33 to 40 drive and its two X-10 house codes. Choosing a
// partition moves the grid to that partition's first menu output while it
// keeps listing them all. The texts are spoken words (4 digits a word, at
// most 8); a text the vocabulary cannot spell is refused. Without a
// vocabulary the data source cannot be taken: the failure goes to the host.
class KorvelPartitionMisc : public PartitionPage
{
    Q_OBJECT

public:
    // Where the grid's cells stand.
    enum Column { PartitionColumn, OutputColumn, TypeColumn, TextColumn, NotesColumn };

    explicit KorvelPartitionMisc(QWidget *parent = nullptr);
    ~KorvelPartitionMisc() override;

    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }

protected:
    void dataSourceChanged() override;

private:
    RecordSetGridView *m_grid;
    PageRowModel *m_model;
    std::shared_ptr<TextDescriptor> m_outputText;
};
