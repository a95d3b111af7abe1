#pragma once

#include <QString>

// Opens the program's help. The commands keep the numbers the programs were
// written with: show one context, open the help topics, look up a keyword.
// Where the help file is not installed the operator is told so in a message
// box instead.
class HelpService
{
public:
    enum Command {
        ShowContext = 1,
        HelpTopics = 15,
        KeywordLookup = 257,
    };

    struct Request {
        QString helpFile;
        Command command = HelpTopics;
        int context = 0;
        QString keyword;
    };

    virtual ~HelpService();

    // The service in use; install(nullptr) goes back to the real one.
    static HelpService *instance();
    static void install(HelpService *service);

    // Convenience: instance()->show({helpFile, command, context, keyword}).
    static void showHelp(
        const QString &helpFile, Command command, int context = 0, const QString &keyword = {});

    // The text shown when the help file is missing.
    static QString missingHelpText(const QString &helpFile);

    virtual void show(const Request &request);
};
