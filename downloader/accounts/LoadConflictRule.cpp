/*
 * Works out one direction from the job's mode, the panel's request and the preference, by testing
 * the upload condition first and then its mirror image for download.
 */
#include "LoadConflictRule.h"

#include "JobTable.h"

namespace LoadConflictRule
{

Direction categoryDirection(int transferMode, int panelRequest, int preference)
{
    const bool upload = (transferMode == JobTable::Upload
                            && (panelRequest != RequestsDownload || preference == DownloaderOverride))
        || (panelRequest == RequestsUpload && preference == PanelOverride);
    const bool download = (transferMode == JobTable::Download
                              && (panelRequest != RequestsUpload || preference == DownloaderOverride))
        || (panelRequest == RequestsDownload && preference == PanelOverride);
    // The two never hold together: each needs what excludes the other.
    if (upload)
        return Direction::Upload;
    if (download)
        return Direction::Download;
    // Mode upload against a panel that asks for a download, under AbortLoad, fails both tests and
    // ends here.
    return Direction::None;
}

} // namespace LoadConflictRule
