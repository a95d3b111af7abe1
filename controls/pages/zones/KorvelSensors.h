#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <memory>

class PageRowModel;
class QPushButton;
class TextDescriptor;

// The account's zones: one grid row per zone with its partition, type,
// device, flags, floor and text, and the two zone timings of the System
// row. A hardwired or analog zone's hardware id opens in its dialog, the
// buddy sensors in theirs; zones are deleted here, never added.
class KorvelSensors : public ProgrammingPage
{
    Q_OBJECT
    Q_PROPERTY(int groupMax READ groupMax WRITE setGroupMax)

public:
    enum ksnrError { ksnrTextTableError = 330 };
    Q_ENUM(ksnrError)

    explicit KorvelSensors(QWidget *parent = nullptr);
    ~KorvelSensors() override;

    int groupMax() const { return limit(QStringLiteral("GroupMax")); }
    void setGroupMax(int max) { setLimit(QStringLiteral("GroupMax"), max); }

    // The device value a row shows (with its text in deviceTypeText).
    static int deviceValue(int sensorType, int deviceType, int zoneFunction);
    static QString deviceTypeText(int value);
    // The zone types offered by panel revision.
    static QList<int> zoneTypes(int revision);

    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }
    QPushButton *deleteButton() const { return m_delete; }

public Q_SLOTS:
    // The "HW/RF" cell of the grid's current row was clicked.
    void openHardwareId();
    void openBuddy();
    void deleteZones();

protected:
    void dataSourceChanged() override;
    void limitsChanged() override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_shownBefore = false;
    int m_revision = 0;
    std::shared_ptr<TextDescriptor> m_text;
    PageRowModel *m_model;
    RecordSetGridView *m_grid;
    QPushButton *m_buddy;
    QPushButton *m_delete;
};
