#pragma once

#include <QString>

// The program's title, version and description, as the About box, the splash
// and every box without a title of its own show them. Each program sets it
// once at start-up (KorvelDL: "Korvel Downloader", 1.4, revision 37,
// "Downloader for Orv Korvel family of alarm panels.").
struct ProgramInfo {
    QString title;
    int major = 0;
    int minor = 0;
    int revision = 0;
    QString description;

    // What was set, or what the application's name and version give.
    static ProgramInfo current();
    // Also makes the title the application's display name (the title of
    // message boxes) and the version its version.
    static void setCurrent(const ProgramInfo &info);
};
