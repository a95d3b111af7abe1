#pragma once

#include "controls/datasource/KorvelDataSource.h"

#include <QDialog>
#include <QPointer>
#include <memory>
class PageRowModel;
class QComboBox;
class QLineEdit;
class RecordSet;
class RecordSetGridView;

// "Buddy information": the account's buddy sensors (read-only), the panel's
// buddy transmit id, and the choice of the bus transmit device among the
// modules that can transmit, or an id the operator adds. Closing writes the
// choice into the System row ("FFFFFF" for none).
class frmBuddy : public QDialog
{
    Q_OBJECT

public:
    explicit frmBuddy(QWidget *parent = nullptr);
    ~frmBuddy() override;

    KorvelDataSource *dataSource() const { return m_source; }
    void setDataSource(KorvelDataSource *source);

    QLineEdit *transmitId() const { return m_txId; }
    QComboBox *transmitDevice() const { return m_device; }
    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }

    static QString notProgrammedText() { return QStringLiteral("Not programmed"); }
    static QString addIdText() { return QStringLiteral("Add ID"); }

public Q_SLOTS:
    // The operator chose an entry of the transmit-device list.
    void chooseDevice(int index);
    // Writes the chosen device into the System row and closes.
    void closeDialog();

protected:
    void reject() override { }

private:
    int addIdIndex() const;
    void setExtraEntry(const QString &text, qint32 id);
    void showBuddyTransmitId();
    void selectProgrammedDevice();

    QPointer<KorvelDataSource> m_source;
    std::unique_ptr<RecordSet> m_buddies;
    QLineEdit *m_txId;
    QComboBox *m_device;
    RecordSetGridView *m_grid;
    PageRowModel *m_model;
};
