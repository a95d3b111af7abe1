#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <memory>

class PageRowModel;
class QFormLayout;
class QLabel;
class QPushButton;
class RecordSet;
class TextDescriptor;

// The access codes: the dealer and downloader codes and the code length of
// the System row (the two codes only for an operator with the authority),
// and the grid of the account's codes: the installer code, a primary code
// per partition, the global primary code above revision 1.5, and the user
// codes, which the operator inserts with a free number and deletes. Codes
// of the wrong length or with letters are refused where typed; isValid and
// Validate check every code's length and look for duplicates.
class KorvelAccessCode : public ProgrammingPage
{
    Q_OBJECT
    Q_PROPERTY(bool operatorHasDealerCodeAuthority READ operatorHasDealerCodeAuthority WRITE
            setOperatorHasDealerCodeAuthority)
    Q_PROPERTY(bool operatorHasDownloaderCodeAuthority READ operatorHasDownloaderCodeAuthority WRITE
            setOperatorHasDownloaderCodeAuthority)

public:
    // Error numbers of the page (shown as "Error # n").
    enum kacError {
        kacInvalidFixedCodeError = 180,
        kacInvalidCodeLenError = 181,
        kacDuplicateCodeError = 182,
        kacDeleteFixedCode = 183,
        kacTextTableError = 184,
        kacIllegalTextToken = 185,
        kddDeleteAccesscode = 186,
    };
    Q_ENUM(kacError)

    explicit KorvelAccessCode(QWidget *parent = nullptr);
    ~KorvelAccessCode() override;

    // The name of an authority level, as AuthorityLevelText gives it to the
    // grid and the access-code report alike.
    static QString authorityLevelName(int authority);

    bool operatorHasDealerCodeAuthority() const { return m_dealerAuthority; }
    void setOperatorHasDealerCodeAuthority(bool on) { m_dealerAuthority = on; }
    bool operatorHasDownloaderCodeAuthority() const { return m_downloaderAuthority; }
    void setOperatorHasDownloaderCodeAuthority(bool on) { m_downloaderAuthority = on; }

    // The code checks without the validating form: lengths, then duplicates.
    Q_INVOKABLE bool Validate();

    // The highest fixed code number (the installer and primary codes).
    int highestFixedNumber() const { return m_highestFixed; }
    // "Installer", "Partition n primary", "Primary Global" or "User n".
    QString codeName(int number) const;
    // The Code column's width: what every code's length must be.
    int codeLength() const { return m_codeLength; }

    RecordSetGridView *grid() const { return m_grid; }
    PageRowModel *model() const { return m_model; }
    QPushButton *insertButton() const { return m_insert; }
    QPushButton *deleteButton() const { return m_delete; }

public Q_SLOTS:
    void insertCode();
    void deleteCodes();

protected:
    void dataSourceChanged() override;
    bool pageChecks() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildGrid();
    void setCodeLength(int length);
    bool isFixedRow(int row) const;
    void updateButtons();
    bool lengthCheck();
    bool duplicateCheck();
    int rowCount() const;
    void noteSchedules(int number);

    bool m_dealerAuthority = false;
    bool m_downloaderAuthority = false;
    bool m_shownBefore = false;
    int m_panelRevision = 0;
    int m_partitionCount = 0;
    int m_highestFixed = 0;
    int m_codeCount = 0;
    int m_codeLength = 6;
    QVariant m_accountId;
    std::shared_ptr<TextDescriptor> m_userText;
    PageRowModel *m_model;
    RecordSetGridView *m_grid;
    QPushButton *m_insert;
    QPushButton *m_delete;
    QFormLayout *m_codes;
    QLabel *m_dealerDisabled;
    QLabel *m_downloaderDisabled;
};
