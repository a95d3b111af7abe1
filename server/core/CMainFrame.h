#pragma once

#include <QMainWindow>

class CDoc;

// KorvelServer's main window: it stays minimized, has no views, and asks
// before it closes while OPC clients are connected. Its commands act on the
// configuration document.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(CDoc *document, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum class Asker { SystemClose, ExitCommand };
    bool mayClose(Asker asker);
    void onExit();
    void onNew();
    void onOpen();
    void onSave();
    void onAbout();
    void onHelp();

    CDoc *m_document;
    bool m_exitAsked = false;
};
