#pragma once

#include <QString>

// The program folder: $KORVEL_HOME when it is set, else the folder of the
// executable. Every file the programs keep "in the program folder"
// (panels.udl, KorvelServer.kvs, temp/, ReportTemp.txt, help files) is found
// through here.
QString programFolder();
QString programFile(const QString &fileName);
