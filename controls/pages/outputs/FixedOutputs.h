#pragma once

#include "controls/pages/ProgrammingPage.h"

class KorvelOutputType;

// The fixed outputs of an account (interior, exterior and strobe of each
// partition) and the physical output each drives: a grid of the fixed
// outputs and the mapping control (fixed mode) that edits the current
// one's mapping. Rows are neither added nor deleted. The host sets
// dataSource once; nothing is bound.
class FixedOutputs : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit FixedOutputs(QWidget *parent = nullptr);

    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }
    KorvelOutputType *mapping() const { return m_mapping; }

    // The heading click: the shown mapping is written, then the rows sorted.
    void headingClicked(int column);

    static QList<GridValueItem> types();

protected:
    void dataSourceChanged() override;

private:
    void showCurrentRow();

    RecordSetGridView *m_grid;
    PageRowModel *m_model;
    KorvelOutputType *m_mapping;
};
