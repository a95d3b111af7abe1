#pragma once

#include <QGroupBox>
#include <QStringList>

class FieldNameSetCollection;
class QListWidget;
class QToolButton;
class RecordSet;

// "Panel categories transfer mode": the job forms' three sorted lists
// "Upload:", "Don't transfer:" and "Download:" (left to right; each list's
// index is the TransferMode it stands for) with the buttons that move the
// selected categories between neighbouring lists.
class TransferModeLists : public QGroupBox
{
    Q_OBJECT

public:
    // Where choosing a download job puts "History Buffer": the job form
    // keeps it out of every download, the defaults form lists it with the
    // others (and stores 2 for it on saving).
    enum class HistoryOnDownload { DontTransfer, Download };

    explicit TransferModeLists(HistoryOnDownload history, QWidget *parent = nullptr);

    // The form's categories; nullptr until the form has built them (the
    // lists are then never refilled).
    void setCategories(const FieldNameSetCollection *categories) { m_categories = categories; }

    // Each category into the list of its column's value in the row.
    void FillTransferLists(const RecordSet &row);
    // Lists and move buttons enabled only for a user-specified load type,
    // then ConfigureXferModeListBoxes.
    void ConfigureXferModeFrame(int loadType);
    // Upload and download jobs: every category into that list.
    void ConfigureXferModeListBoxes(int loadType);
    // 0 or 1 for the first of the Upload and Download lists that holds the
    // name (without regard to case), else 2.
    int FindTransferList(const QString &displayName) const;
    // Moves the name from one list to another; false when it is not there.
    bool moveItem(const QString &displayName, int fromMode, int toMode);
    void MoveSelectedItems(int fromMode, int toMode);

    QListWidget *list(int mode) const { return m_lists[mode]; }
    QStringList items(int mode) const;
    QToolButton *upload2DontButton() const { return m_upload2Dont; }
    QToolButton *dont2UploadButton() const { return m_dont2Upload; }
    QToolButton *dont2DownloadButton() const { return m_dont2Download; }
    QToolButton *download2DontButton() const { return m_download2Dont; }

private:
    QListWidget *createList(int mode, const QString &caption, const QString &objectName);
    QToolButton *createMoveButton(const QString &text, const QString &objectName, int fromMode, int toMode);
    void clearLists();

    HistoryOnDownload m_history;
    const FieldNameSetCollection *m_categories = nullptr;
    QListWidget *m_lists[3] = {};
    QToolButton *m_upload2Dont = nullptr;
    QToolButton *m_dont2Upload = nullptr;
    QToolButton *m_dont2Download = nullptr;
    QToolButton *m_download2Dont = nullptr;
};
