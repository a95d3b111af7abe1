#pragma once

#include "StepResult.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class JobCompletion;
class ModemControl;
class PanelLine;
class PanelMessage;
class PortContext;
class PortStatus;
class RecordSet;
struct CallState;

// The panel steps the call-out and the call-in share, beside the line they
// run on: the frames every call ends or checks with (goodbye, NAK answer,
// end of session, the check between steps), the access codes, the dealer
// code, block mode, buffer sizes and limits, the account's folder and the
// loading defaults. What a step learns goes into the call state; its status
// and log text through the status items and the job control.
class PanelSteps
{
public:
    PanelSteps(PortContext &context, PanelLine &line, PortStatus &status, CallState &call,
        JobCompletion &jobs, ModemControl &modem);

    void SendGoodbye();
    StepResult AnswerNak();
    // The end-of-session frame after a pause, then the hang-up.
    void EndCall(bool flag);
    // Stopped when the port stops, Aborted when a client asked for it, the
    // panel's NAK answered or its Goodbye handled; else Continue.
    StepResult CheckBetweenSteps();
    // Status and log text, one ACK, the code to the rescheduling.
    StepResult HandleGoodbye(const PanelMessage &goodbye, const QString &statusText = QString());

    // Steps that take a record set leave it open for the caller on success.
    StepResult SendDownloaderCode();
    StepResult SendCode(const QVariant &code);
    StepResult CheckDealerCode();
    StepResult ReadDealerCode(QByteArray &code);
    StepResult ReadBufferSizes();
    StepResult ReadLimits() { return readLimits(false); }
    StepResult ReadLimits16() { return readLimits(true); }
    StepResult RequestBlockMode(bool set);

    // False, with status and log text, for an account in the Factory
    // Default or Template folder.
    bool CheckFolder(const RecordSet &customer);
    // Reads the loading defaults into the call state; throws the database error.
    void loadLoadingDefaults();
    // The downloader access code tried after the account's own codes (a
    // server setting); none by default.
    static QVariant fallbackDownloaderCode();

private:
    StepResult readLimits(bool revision16);

    PortContext &m_context;
    PanelLine &m_line;
    PortStatus &m_status;
    CallState &m_call;
    JobCompletion &m_jobs;
    ModemControl &m_modem;
};
