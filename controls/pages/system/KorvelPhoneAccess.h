#pragma once

#include "controls/pages/ProgrammingPage.h"

class QGroupBox;

// How the panel is reached by telephone: local phone access (tone
// sequences, connect, answer and hang-up times, phone panic alarms) and
// remote phone access (ring count, toll saver, ring-pause-ring, remote
// override and zone test). Each access box enables its frame; taking away
// remote access or the remote ring count tells the operator that the panel
// will no longer take the downloader's calls. Tone sequences take "0-9*#"
// only, at most 4 characters, as typed.
class KorvelPhoneAccess : public ProgrammingPage
{
    Q_OBJECT

public:
    explicit KorvelPhoneAccess(QWidget *parent = nullptr);

    QGroupBox *localFrame() const { return m_local; }
    QGroupBox *remoteFrame() const { return m_remote; }

    static QString remoteAccessNote();
    static QString ringCountNote();

private:
    void followLocal();
    void followRemote();
    void followRingCount();

    QGroupBox *m_local = nullptr;
    QGroupBox *m_remote = nullptr;
    QGroupBox *m_ringPauseRing = nullptr;
    bool m_remoteOn = false;
    bool m_ringCountOn = false;
};
