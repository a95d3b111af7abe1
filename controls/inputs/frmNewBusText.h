#pragma once

#include "BusIdDialog.h"

#include <memory>

class RecordSet;

// "New Bus Text": asks for the bus device that a new text is for. "Add"
// refuses a device that already has a text row and otherwise returns the id
// as 6 upper-case hex digits (id()) with the lowest text index from 1 to
// maxIndex that no row uses (index(); 0 when all are used). "Cancel", or a
// refused "Add", leaves id() empty. The dialog writes nothing into the rows.
class frmNewBusText : public BusIdDialog
{
    Q_OBJECT

public:
    explicit frmNewBusText(QWidget *parent = nullptr);
    ~frmNewBusText() override;

    // Keeps its own clone of the account's bus-text rows.
    void setBusTextRecordSet(RecordSet *recordSet);
    void setMaxIndex(int maxIndex) { m_maxIndex = maxIndex; }
    QString id() const { return m_id; }
    int index() const { return m_index; }

    void add() override;
    void cancel() override;

protected:
    void done(int result) override;

private:
    std::unique_ptr<RecordSet> m_clone;
    int m_maxIndex = 0;
    int m_index = 0;
    QString m_id;
};
