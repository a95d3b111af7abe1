#pragma once

#include "TransferModeLists.h"

#include <QDialog>
#include <QList>
#include <memory>

class FieldNameSetCollection;
class OptionFrame;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class RecordSet;
class TFCheckbox;

// What the job form and the job defaults form share: the load type with its
// Clear History Buffer box, the connection type, the buttons OK, Cancel and
// Advanced, the transfer-mode lists of the categories, and in the advanced
// part the subsequent loads and the early call box. A form builds its
// controls through the create steps in the order the focus is to move in.
class JobFormBase : public QDialog
{
    Q_OBJECT

public:
    ~JobFormBase() override;

    // Opens the form's row; false, after the error box, when the dialog
    // cannot be shown.
    virtual bool load() = 0;
    // Loads first; a failure to load returns Rejected at once.
    int exec() override;

    void ConfigureXferModeFrame(int loadType);
    void ConfigureXferModeListBoxes(int loadType);

    TransferModeLists *transferLists() const { return m_transferLists; }
    OptionFrame *loadTypeFrame() const { return m_loadType; }
    QRadioButton *loadTypeOption(int index) const { return m_loadTypeOptions[index]; }
    OptionFrame *connectionTypeFrame() const { return m_connectionType; }
    OptionFrame *permaJobTypeFrame() const { return m_permaJobType; }
    TFCheckbox *clearEventBufferBox() const { return m_clearEventBuffer; }
    TFCheckbox *allowEarlyCallinBox() const { return m_allowEarlyCallin; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *advancedButton() const { return m_advanced; }
    QWidget *advancedPart() const { return m_advancedPart; }

protected:
    explicit JobFormBase(QWidget *parent = nullptr);

    // The "What to do" and "How to call" frames.
    void createChoiceFrames();
    // The buttons beside the frames, then the transfer-mode lists below
    // them; the form adds its advanced part to the returned layout.
    QVBoxLayout *createButtonsAndLists(TransferModeLists::HistoryOnDownload history);
    // The (still empty) advanced part and the two controls both forms have
    // in it.
    QWidget *createAdvancedPartWidget();
    void createPermaJobTypeFrame();
    void createAllowEarlyCallinBox();
    // The advanced part stays cut off, and these controls disabled, until
    // Advanced is pressed.
    void hideAdvancedPart(const QList<QWidget *> &controls);
    virtual void showAdvanced();

    // The categories (with "LED's" or without) into the lists, each where
    // the row's column for it says.
    void FillTransferLists(const RecordSet &row, bool withLeds);
    // The lists' categories into the record set, each as the TransferMode of
    // its list.
    void WriteTransferModes();
    virtual void WriteTransferModeList(int mode) = 0;

    std::unique_ptr<FieldNameSetCollection> m_categories;

    OptionFrame *m_loadType = nullptr;
    QRadioButton *m_loadTypeOptions[3] = {};
    TFCheckbox *m_clearEventBuffer = nullptr;
    OptionFrame *m_connectionType = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_advanced = nullptr;
    TransferModeLists *m_transferLists = nullptr;
    QWidget *m_advancedPart = nullptr;
    OptionFrame *m_permaJobType = nullptr;
    TFCheckbox *m_allowEarlyCallin = nullptr;

private:
    QList<QWidget *> m_advancedControls;
};
