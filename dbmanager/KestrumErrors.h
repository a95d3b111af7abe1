#pragma once

#include "common/KorvelError.h"

// Every numbered error of Kestrum, by number. A name holds the text when every
// raise of it says the same, or the format its raisers fill in
// (ErrorName::arg); the others are built where they are raised.
// Kestrum also raises the shared library's (CommonError in
// common/KorvelErrors.h).
namespace KestrumError
{

inline constexpr ErrorName NoAuthority { 350,
    u"You do not have the necessary authority to perform database maintenance." };
inline constexpr ErrorName ConnectFailed { 351, u"Error connecting to database:  %1" };
inline constexpr ErrorName LoginFailed { 352 }; // with the cause's code and text
inline constexpr ErrorName BackupFailed { 354 }; // with the cause's code and text
inline constexpr ErrorName OriginalFile { 355, u"Cannot overwrite original file." };
inline constexpr ErrorName InUseOrMissing { 356,
    u"Database file is in use or missing.\rPlease shutdown all downloader components and retry." };
inline constexpr ErrorName MaintenanceFailed { 357 }; // with the cause's code and text

} // namespace KestrumError
