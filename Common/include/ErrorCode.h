#pragma once

#include <cstdint>

namespace Corvane {

// Result of every core and device operation; 0 is success. The display text
// of each value comes from ErrorCodeToString (common library).
enum class ErrorCode : int32_t {
    Success = 0,
    MovedPermanently = 1,
    InvalidRequest = 2,
    NoResponse = 3,
    AuthenticationFailed = 4,
    NetworkError = 5,
    NotSupportDevice = 6,
    AccountBlocked = 7,
    ManagementDatabaseError = 8,
    Reserved9 = 9, // never produced
    StrongPasswordRequired = 10,
    UserFull = 11,
    PermissionDenied = 12,
    InCompatibleFile = 13,
    UpdateFail = 14,
    DdnsError = 15,
    CloudConnectFailed = 16,
    CloudP2PInfoFailed = 17,
    CloudAddUserFailed = 18,
    CloudAddDeviceFailed = 19,
    P2PConnectFailed = 20,
    RestrictedConnection = 21, // connect answer of a device reached with restrictions
    BackupServiceError = 22,
    RestoreServiceError = 23,
    ResetServiceError = 24,
    DeviceMismatch = 25,
    AlreadyRegistered = 26,
    SystemMenuUsed = 27,
    FwupdateMediaError = 28,
    MutualAuthenticationError = 29,
    FwupdateCanceled = 30,
    IdNotExist = 31,
    LdapUser = 32,
    LdapSuccess = 33,
    LdapFailed = 34,
    CannotAccessResource = 35,
    MacAddressError = 36,
    ProductNumberError = 37,
};

} // namespace Corvane
