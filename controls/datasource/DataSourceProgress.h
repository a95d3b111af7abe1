#pragma once

#include <QString>

// What the data source tells its host while it saves or copies an account,
// and how it learns that the operator cancelled. The host supplies it (a
// progress window, a status line, nothing at all for a caller that has no
// window); without one the data source shows frmStatus itself.
class DataSourceProgress
{
public:
    virtual ~DataSourceProgress() = default;

    // Called when a long operation begins and when the last nested one ends.
    virtual void begin() { }
    virtual void end() { }
    virtual void setStatusMessage(const QString &message) = 0;
    virtual int progress() const = 0;
    virtual void setProgress(int value) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual bool userCanceledOperation() const = 0;
};
