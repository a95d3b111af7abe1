#pragma once

#include "controls/pages/ProgrammingPage.h"

class PageRowModel;

// Per partition and event type, where the panel reports or records the
// event (the reporting mask), and per kind of alarm whether it can be
// aborted, how its report is delayed and its priority. The rows come from
// the panel: flags, choices and comments are edited, rows are not added or
// deleted.
class KorvelEventMask : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelEventMask(QWidget *parent = nullptr);

    RecordSetGridView *reportingGrid() const { return m_reportingGrid; }
    RecordSetGridView *priorityGrid() const { return m_priorityGrid; }
    PageRowModel *reportingModel() const { return m_reporting; }
    PageRowModel *priorityModel() const { return m_priority; }

protected:
    void dataSourceChanged() override;

private:
    PageRowModel *m_reporting;
    PageRowModel *m_priority;
    RecordSetGridView *m_reportingGrid;
    RecordSetGridView *m_priorityGrid;
};
