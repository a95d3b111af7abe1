#pragma once

#include "tools/panelsim/PanelSimulator.h"

#include <QMap>
#include <QStringList>
#include <memory>
#include <vector>

// N simulated panels behind their modems, each on a pseudo-terminal of its
// own, for the ports of a server under test.
class PanelFarm
{
public:
    // The panel a revision 1.6 account expects: its type, revision, account
    // number and accepted downloader access code. The default account number
    // lets the panel answer whichever account it is called for, since the
    // scheduler chooses the port.
    struct Panel {
        uint8_t panelType = 25;
        uint8_t panelRevision = 6;
        QByteArray accountNumber = "00000000";
        QByteArray accessCode = "12345";
        int lineSpeed = 0;
    };

    explicit PanelFarm(int count);
    // Writes what each panel received under the test frame log.
    ~PanelFarm();
    bool start();
    QString errorString() const { return m_error; }

    int count() const { return int(m_sims.size()); }
    // Port n (1-based) is com<n> of the server.
    PanelSimulator &panel(int port) { return *m_sims.at(size_t(port - 1)); }
    QStringList devices() const;

    void setPanel(int port, const Panel &panel);
    // Fills the port's panel with every data group the simulator knows (the
    // history, buddies and module settings included), with values of the
    // seed (a panel that has programming to upload), and no dealer code.
    void fill(int port, int seed);
    // The elements of the simulator's data groups (item and record groups)
    // of these names as the panel would answer them (absent = empty): two
    // panels with equal snapshots hold the same programming.
    QMap<PanelMemory::Key, QByteArray> snapshot(int port, const QStringList &groups);

private:
    std::vector<std::unique_ptr<PanelSimulator>> m_sims;
    QString m_error;
};
