#pragma once

#include <QList>
#include <QString>

class FieldNameSetCollection;

// An account's job (tblJob, one row per account) and the value sets it
// shares with tblJobDefaults and the communications server.
namespace JobTable
{

// A category's transfer mode; also the index of the job forms' lists.
enum TransferMode { Upload = 0, Download = 1, DontTransfer = 2 };
enum LoadType { UploadFromPanel = 0, DownloadToPanel = 1, UserSpecified = 2 };
enum ConnectionType { WaitForCall = 0, DialOut = 1 };
enum PermaJobLoadType { OneTimeJob = 0, PermanentUpload = 1, PermanentDownload = 2 };
// tblJobDefaults.StopTimeUnits
enum StopTimeUnits { WithinTheHour = 0, DaysFromNow = 1 };

// The panel types' defaults row that every new KorvelDL job is copied from.
inline constexpr int JobDefaultsPanelType = 13;

// Only panels above this revision have LEDs.
inline constexpr int LastRevisionWithoutLeds = 5;

// Display names the forms treat specially.
inline constexpr auto HistoryBuffer = "History Buffer";
inline constexpr auto Zones = "Zones";
inline constexpr auto AccessoryModules = "Accessory Modules";
inline constexpr auto Leds = "LED's";

struct Category {
    QString displayName;
    QString column;
};

// The categories in the order the forms build them, "LED's" last.
const QList<Category> &categories();
// Every transfer-mode column, ProgramGroupTransferMode (never shown) included.
QStringList transferModeColumns();

// Fills a collection with the categories, "LED's" only when withLeds.
void BuildFieldNameSets(FieldNameSetCollection &collection, bool withLeds);

} // namespace JobTable
