#pragma once

#include "controls/pages/ProgrammingPage.h"

class PageRowModel;

// The account's copy of the panel's event history, read-only, with the
// stored numbers shown as readable partition, type and text columns.
class KorvelHistoryBuffer : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelHistoryBuffer(QWidget *parent = nullptr);

    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }

protected:
    void dataSourceChanged() override;

private:
    PageRowModel *m_model;
    RecordSetGridView *m_grid;
};
