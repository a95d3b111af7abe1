#pragma once

// Which way a category moves in a call, from the job's transfer mode for it,
// the load the panel asked for in its identification and the loading
// defaults' LoadConfictPreference. Pure: the communications server and the
// tests share it.
namespace LoadConflictRule
{

// The panel's own load request.
enum PanelRequest { NoRequest = 0, RequestsDownload = 1, RequestsUpload = 2 };
// tblLoadingSysDefaults.LoadConfictPreference
enum Preference { AbortLoad = 0, DownloaderOverride = 1, PanelOverride = 2 };

enum class Direction { Upload, Download, None };

// Uploaded when the mode is upload and the panel does not ask for a
// download (or the downloader overrides), or when the panel asks for an
// upload and overrides; downloads mirror that. transferMode is the job
// column's value (0 upload, 1 download, 2 don't transfer).
Direction categoryDirection(int transferMode, int panelRequest, int preference);

} // namespace LoadConflictRule
