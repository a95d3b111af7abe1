#pragma once

#include "controls/pages/ProgrammingPage.h"

#include <memory>

class PageRowModel;
class PageRowModel;
class QPushButton;
class TextDescriptor;

// The account's accessories: bus modules (partition, touchpad brightness,
// deletion), texts programmed for bus devices (added at the lowest free
// index, device ids checked for range and duplicates, texts through the
// spoken-word vocabulary) and plug-in cards (marked removed, never deleted).
class KorvelAccessories : public ProgrammingPage
{
    Q_OBJECT

public:
    enum kasError { kasTextTableError = 320 };
    Q_ENUM(kasError)

    explicit KorvelAccessories(QWidget *parent = nullptr);
    ~KorvelAccessories() override;

    RecordSetGridView *moduleGrid() const { return m_moduleGrid; }
    RecordSetGridView *textGrid() const { return m_textGrid; }
    RecordSetGridView *cardGrid() const { return m_cardGrid; }
    PageRowModel *moduleModel() const { return m_modules; }
    PageRowModel *textModel() const { return m_texts; }
    PageRowModel *cardModel() const { return m_cards; }
    QPushButton *deleteModuleButton() const { return m_deleteModule; }
    QPushButton *addTextButton() const { return m_addText; }
    QPushButton *deleteTextButton() const { return m_deleteText; }
    QPushButton *removeCardButton() const { return m_removeCard; }

    // A touchpad: CapabilityByte3 of 64 or more.
    static bool isTouchpad(int capabilityByte3) { return capabilityByte3 >= 64; }

public Q_SLOTS:
    void deleteModules();
    void addText();
    void deleteTexts();
    void removeCards();

protected:
    void dataSourceChanged() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildModuleGrid();
    void buildTextGrid();
    void buildCardGrid();
    std::optional<QVariant> checkedDeviceId(const QVariant &typed, QString *error) const;
    QString moduleQuestion(const RecordSet &row) const;
    static QString cardQuestion(const RecordSet &row);
    void updateTextButtons();
    static int rowsOf(const PageRowModel *model);

    bool m_shownBefore = false;
    int m_textLimit = 0;
    QVariant m_accountId;
    std::shared_ptr<TextDescriptor> m_descriptor;
    PageRowModel *m_modules;
    PageRowModel *m_texts;
    PageRowModel *m_cards;
    RecordSetGridView *m_moduleGrid;
    RecordSetGridView *m_textGrid;
    RecordSetGridView *m_cardGrid;
    QPushButton *m_deleteModule;
    QPushButton *m_addText;
    QPushButton *m_deleteText;
    QPushButton *m_removeCard;
};
