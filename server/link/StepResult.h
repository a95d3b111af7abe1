#pragma once

// How one step of a call ended. Only Continue lets the call go on; the others
// say how the call ends and what becomes of its job.
enum class StepResult {
    // The call ends and the job is handed back untouched: the port is
    // stopping, the panel will call back, or the database failed.
    Stopped,
    Continue,
    // The job may be tried again.
    Failed,
    // The job is given up.
    Aborted,
    // The panel refused the access code; the job is given up like Aborted,
    // and the next code may still be tried.
    CodeRefused,
    // The panel said goodbye; the job was rescheduled from its code.
    Goodbye,
};

// How a dial ended.
enum class DialResult {
    // The port is stopping or the client aborted the job.
    Stopped,
    Connected,
    // Not connected: every number and pass failed.
    NotConnected,
    // The account's numbers could not be read.
    DatabaseError,
    // The port has no modem information.
    NoPortInfo,
    // The modem would not start the dial.
    NotStarted,
};
