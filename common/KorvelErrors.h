#pragma once

#include "KorvelError.h"

// Every numbered error of KorvelDL, of its page library KorvelV1 and of this
// shared library, by number. A name holds the text when every raise of it
// says the same, or the format its raisers fill in (ErrorName::arg); the
// others are built where they are raised. The numbers the interfaces already
// name are not repeated here:
//   25 to 31    PanelRecordSets::Error
//   50 to 62    KorvelDataSource::kdsError (as codes; 61 also by name,
//               KorvelDataSource::Canceled)
//   180 to 186  KorvelAccessCode::kacError
//   310         KorvelPartitionGeneral::TextTableError
//   320         KorvelAccessories::kasError
//   330         KorvelSensors::ksnrError

// Raised by this library, so by every desktop program that links it.
namespace CommonError
{

// The refusal to change a property once its rows are read.
inline constexpr QStringView ReadOnlyAfterOpen = u"%1 property is read only after recordset is openned.";

inline constexpr ErrorName InvalidCharacter { 160 }; // the text names the characters allowed
inline constexpr ErrorName FieldMismatch { 165 }; // the field count or a field's type
inline constexpr ErrorName ReplaceCharLength { 167,
    u"Test and replacement characters string must contain only one character." };
inline constexpr ErrorName LoginFailed { 200, u"Invalid password or user name, please try again." };
inline constexpr ErrorName OperatorReadOnly { 230, ReadOnlyAfterOpen };
inline constexpr ErrorName OperatorTableOpen { 231, u"Error openning operator table." };
inline constexpr ErrorName ProcessConnectionSet { 240, u"The Connection property may only be set once." };
inline constexpr ErrorName ProcessTableOpen { 241, u"Error openning tblProcessId database table." };
inline constexpr ErrorName ProcessRegistration { 242, u"Error registering process." };
inline constexpr ErrorName DelimiterPairs { 261, u"The '%1' must be used in pairs." };
inline constexpr ErrorName TextConversion { 262 }; // an invalid entry, or the conversion failed

} // namespace CommonError

// Raised by KorvelDL and KorvelV1.
namespace DlError
{

// The account (Customer).
inline constexpr ErrorName AccountLockingSetTwice { 0, u"Attempt to set AccountLocking property twice" };
inline constexpr ErrorName AccountNumberSetTwice { 1, u"Attempt to set AccountNumber property twice" };
inline constexpr ErrorName ConnectionStringSetTwice { 3, u"Attempt to set ConnectionString property twice" };
inline constexpr ErrorName ConnectionSetTwice { 4, u"Attempt to set Connection property twice" };
inline constexpr ErrorName NoAccountOrConnection { 5,
    u"Either an Account number or a connection must be specified." };
inline constexpr ErrorName NoConnection { 6, u"A connection does not exist" };
inline constexpr ErrorName AccountMissing { 7, u"Account does not exist." };
inline constexpr ErrorName CustomerTableOpen { 8, u"Error opening customer table." };
inline constexpr ErrorName NoCustomerRecordSet { 9, u"Customer record set does not exist." };
inline constexpr ErrorName NoTableName { 10, u"A table name must be specified" };
inline constexpr ErrorName TableOpen { 11, u"Error opening %1 table." };
inline constexpr ErrorName AccountLocked { 12 }; // the text names who holds the lock
inline constexpr ErrorName UnlockFailed { 13, u"Error unlocking account." };
inline constexpr ErrorName DatabaseConnect { 14, u"Error connecting with the database." };
inline constexpr ErrorName FactoryDefaultAccount { 15 }; // deleting or upgrading it
inline constexpr ErrorName EmptyAccountNumber { 16, u"Zero length account number." };
inline constexpr ErrorName AccountExists { 17, u"Error account # %1 already exists." };
inline constexpr ErrorName CopyCustomer { 18, u"An unexpected error occured while copying customer." };
inline constexpr ErrorName RecordsLocked { 19 }; // the customer table or the database

// The editor's save refused while the database is locked; the same number as
// ConnectionStringSetTwice, as the operator has always seen it.
inline constexpr ErrorName DatabaseInUse { 3, u"Database is in use.  Try again latter." };

// The main window and its start.
inline constexpr ErrorName UserTextTable { 75, u"Error creating User Text lookup table." };
inline constexpr ErrorName StartDatabaseConnect { 76, u"Error connecting to database:  %1" };
inline constexpr ErrorName LogoutBusy { 77, u"Cannot logout while %1." };
inline constexpr ErrorName AlreadyRunning { 78, u"Program is already running on this computer." };
// (The start also raises 79 as "The process has no id.", for the log only.)
inline constexpr ErrorName ProgramRegistration { 79, u"Error checking/registering program." };
inline constexpr ErrorName PurgeLocks { 80, u"Error purging records from tblCustomerLock." };
inline constexpr ErrorName CloseBusy { 81, u"Cannot close application while %1." };
inline constexpr ErrorName DatabaseVersion { 82 }; // the text names both versions

// The account manager.
inline constexpr ErrorName AccountListConnection { 101, u"Connection does not exist." };
inline constexpr ErrorName EditFactoryDefault { 102,
    u"Editing of an account in the %1 folder isn't allowed." };
inline constexpr ErrorName DeleteAccount { 103 }; // with the cause's text when it is the account's own
inline constexpr ErrorName EditAccount { 104 }; // with the cause's text when it is the account's own
inline constexpr ErrorName CopyAccount { 105 }; // with the cause's text when it is the account's own
inline constexpr ErrorName ChangeFactoryDefault { 106 }; // deleting or upgrading; the text names the folder
inline constexpr ErrorName JobForFactoryDefault { 107,
    u"Creating a job for an account in the %1 folder isn't allowed." };
inline constexpr ErrorName NoJobScheduled { 108, u"Account %1 does not have a job scheduled." };
inline constexpr ErrorName CreateCustomer { 109, u"Error creating customer." };
inline constexpr ErrorName CopyAccountData { 110, u"Error copying account data." };
inline constexpr ErrorName UnknownPanelType { 111, u"Panel type:  %1 isn't recognized." };
inline constexpr ErrorName JobForTemplate { 112, JobForFactoryDefault.text };
inline constexpr ErrorName AccountFilterCharacter { 113, u"Invalid character in Folder or Account # field" };
inline constexpr ErrorName AccountManagerBusy { 114, u"Cannot close account manager while %1." };
inline constexpr ErrorName UnsupportedPanelType { 115, u"Unsupported panel type." };
inline constexpr ErrorName SortAccounts { 116, u"Error sorting account data" };
inline constexpr ErrorName UpgradeAccount { 117 }; // with the cause's text when it is the account's own
inline constexpr ErrorName ImportFile { 118 }; // the database in use, or a file of another type

// The account editor.
inline constexpr ErrorName EditorPropertyReadOnly { 125,
    u"%1 property is read only once form has been loaded." };
inline constexpr ErrorName ViewModeApply { 126, u"Error can't apply changes in view mode" };
inline constexpr ErrorName DataSourceLoad { 127 }; // not registered, or the cause's text
inline constexpr ErrorName TabChange { 128,
    u"An error occurred while changing tabs.\rAccount data maybe corrupted." };
inline constexpr ErrorName EditorInternal { 129, u"An internal error occurred.  Changes will be lost." };

// The job forms.
inline constexpr ErrorName JobPropertyReadOnly { 170, CommonError::ReadOnlyAfterOpen };
inline constexpr ErrorName JobDefaultsAccess { 171, u"Error accessing job defaults." };
inline constexpr ErrorName JobExists { 172, u"A job has already been created for this account." };
inline constexpr ErrorName NoJob { 173, u"A job does not exist for this account." };
inline constexpr ErrorName JobUpdate { 174, u"Error updating the database.\nAll changes will be lost." };
inline constexpr ErrorName NoPanelPhone { 175, u"A panel phone number has not been specified.  Continue?" };
inline constexpr ErrorName JobHistoryNotDownloaded { 176,
    u"History buffer can not be downloaded.  History buffer will not be transfered." };
inline constexpr ErrorName NoTransfer { 177, u"Job does not transfer any data to or from panel." };
inline constexpr ErrorName ZonesModulesApart { 178,
    u"Zones and Accessory Modules are not being transferred in the same direction.\n"
    u"This may result in HW zone failures.  To avoid problems with HW zones always \n"
    u"upload or download Zones and Accessory Modules together.\n"
    u"Continue?" };

// The operators window.
inline constexpr ErrorName OperatorsReadOnly { 190, CommonError::ReadOnlyAfterOpen };
inline constexpr ErrorName OperatorsOpen { 191 }; // the table failed, or no operator is logged in
inline constexpr ErrorName LoginNameUnique { 192 }; // names the login name when known
inline constexpr ErrorName OperatorsChanged { 193,
    u"The operator database has been changed by another process.\nAll changes will be lost." };
inline constexpr ErrorName NoAdministrator { 194,
    u"At least one operator must exist with Admimistrator authority" };
inline constexpr ErrorName EmptyLoginName { 195, u"Login name must contain 1 or more characters." };

// The loading system defaults and job defaults forms.
inline constexpr ErrorName LoadingDefaultsReadOnly { 210, CommonError::ReadOnlyAfterOpen };
inline constexpr ErrorName LoadingDefaultsTable { 211, u"Error openning LoadingSysDefaults table." };
inline constexpr ErrorName LoadingDefaultsChanged { 212,
    u"The loading system default database table has been changed by another process.\n"
    u"All changes will be lost." };
inline constexpr ErrorName JobDefaultsReadOnly { 220, CommonError::ReadOnlyAfterOpen };
inline constexpr ErrorName JobDefaultsTable { 221, u"Error openning job defaults table." };
inline constexpr ErrorName NoJobDefault { 222, u"Job default record does not exist for this panel." };
inline constexpr ErrorName JobDefaultsHistory { 223, JobHistoryNotDownloaded.text };

// The event log viewer.
inline constexpr ErrorName LogConnection { 251, u"Connection does not exist." };
inline constexpr ErrorName LogProcessSort { 252, u"The process column can't be sorted on." };
inline constexpr ErrorName LogDelete { 253, u"Error deleting events." };
inline constexpr ErrorName LogFilterCharacter { 254, u"Invalid character in Account # or Description field" };

// The access code page's new user code dialog.
inline constexpr ErrorName UserNumberTaken { 300, u"User number %1 has already been asigned a code." };

// The new account dialog.
inline constexpr ErrorName DefaultAccountNumber { 360,
    u"Account Number: %1 is the panels default account number.\nPlease select another number." };
inline constexpr ErrorName AccountNumberLength { 361, u"Account number length invalid." };
inline constexpr ErrorName FactoryDefaultFolderName { 362, u"Using %1 for a folder name is not allowed." };

} // namespace DlError
