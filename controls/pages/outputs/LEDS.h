#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <memory>

class LEDBoardPreview;
class LEDSModel;
class QPushButton;
class RecordSet;

// The LEDs of an account: which lamp of which LED module shows what (a
// function and its zone, output or partition). A grid over the data
// source's LED rows (no re-sort on a header click), the board of the
// current LED, and Add (through frmNewLED) and Delete. The host sets
// dataSource once; nothing is bound.
class LEDS : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit LEDS(QWidget *parent = nullptr);
    ~LEDS() override;

    RecordSetGridView *grid() const { return m_grid; }
    LEDSModel *model() const { return m_model; }
    LEDBoardPreview *preview() const { return m_preview; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }
    int ledCount() const { return m_ledCount; }

    // The buttons' actions.
    void addLED();
    void deleteLEDs();
    // "Add ID" for a row: a new device id through frmNewBusID, a dialog of
    // parent's window.
    void addModuleId(int row, QWidget *parent);

    // The 16 function texts.
    static QList<GridValueItem> functions();

protected:
    void dataSourceChanged() override;

private:
    void buildModuleList();
    QString unlistedModuleText(qint64 id) const;
    void showRow(int row);

    RecordSetGridView *m_grid;
    LEDSModel *m_model;
    LEDBoardPreview *m_preview;
    QPushButton *m_add;
    QPushButton *m_delete;
    std::unique_ptr<RecordSet> m_leds; // positions without moving the grid
    std::unique_ptr<RecordSet> m_modules;
    QVariant m_accountId;
    int m_ledCount = 0;
    int m_shownRow = -1;
};
