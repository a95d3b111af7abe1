#pragma once

#include "common/KorvelError.h"

// Every numbered error of Kolvat, by number. A name holds the text when every
// raise of it says the same, or the format its raisers fill in
// (ErrorName::arg).
// Kolvat also raises the shared library's (CommonError in
// common/KorvelErrors.h), the process registration among them.
namespace KolvatError
{

// The main window and its start.
inline constexpr ErrorName DatabaseConnect { 270, u"Error connecting to database:  %1" };
inline constexpr ErrorName NoConfigAuthority { 271,
    u"You do not have the necessary authority to make configuration changes." };
inline constexpr ErrorName StartFailed { 272, u"The following error occurred while starting %1.  %2" };
inline constexpr ErrorName ServerRegistration { 273, u"Error registering server." };
inline constexpr ErrorName NoPortToConfigure { 274, u"A port must be added before it can be configured." };

// The status and port settings windows.
inline constexpr ErrorName FormLoad { 280, u"The following error occured while loading the form:  %1" };
inline constexpr ErrorName PortUpdate { 291,
    u"Error:  Unable to update  %1 port settings.  Server maybe busy." };

// The add and delete port dialog.
inline constexpr ErrorName BrowserCreate { 341, u"The following error occured while creating browser:  %1" };
inline constexpr ErrorName NoPortToAdd { 342, u"Port to add has not been selected." };
inline constexpr ErrorName PortAdd { 343, u"Port:  %1 could not be added." };
inline constexpr ErrorName NoPortToDelete { 344, u"Port to delete has not been selected." };
inline constexpr ErrorName PortDelete { 345, u"Port:  %1 could not be deleted." };
inline constexpr ErrorName PortCommand { 346, u"An error occurred while attempting to add or delete a port" };
inline constexpr ErrorName PortDetect { 347,
    u"An error occurred while attempting to detect if port exists." };

} // namespace KolvatError
