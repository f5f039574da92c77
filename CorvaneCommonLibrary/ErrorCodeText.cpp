#include "ErrorCodeText.h"

#include <array>

namespace Corvane {

namespace {

constexpr const char* kUnrecognized = "Unrecognized error";

// Indexed by code. Codes 9, 21 and 32 to 34 are never shown with a text of
// their own (reserved, a connect-time detail, or LDAP internals).
constexpr std::array<const char*, 38> kTexts = {
    "Success",                                                // 0
    "Moved Permanently",                                      // 1
    "Invalid request",                                        // 2
    "No response",                                            // 3
    "Authentication failed",                                  // 4
    "Network error",                                          // 5
    "Not support device",                                     // 6
    "Account Blocked",                                        // 7
    "Management database Error",                              // 8
    kUnrecognized,                                            // 9
    "Strong Password is required",                            // 10
    "User Full",                                              // 11
    "Permission Denied",                                      // 12
    "InCompatible File",                                      // 13
    "UpdateFail",                                             // 14
    "DDNS Error",                                             // 15
    "Failed to connect to Corvane Cloud",                     // 16
    "Failed to get P2P serverinformation from Corvane Cloud.", // 17
    "Failed to add user to Corvane Cloud",                    // 18
    "Failed to add device to Corvane Cloud",                  // 19
    "Failed to connect via P2P",                              // 20
    kUnrecognized,                                            // 21
    "Backup Service Error",                                   // 22
    "Restore Service Error",                                  // 23
    "Reset Service Error",                                    // 24
    "Device mismatch Error",                                  // 25
    "Already Registered",                                     // 26
    "System Menu Used",                                       // 27
    "Fwupdate Media Error",                                   // 28
    "Mutual Authentication Error",                            // 29
    "Fwupdate canceled",                                      // 30
    "ID does not exist.",                                     // 31
    kUnrecognized,                                            // 32
    kUnrecognized,                                            // 33
    kUnrecognized,                                            // 34
    "Cannot Access Resource",                                 // 35
    "MAC address error",                                      // 36
    "Product number error",                                   // 37
};

} // namespace

std::string ErrorCodeToString(int code)
{
    if (code < 0 || static_cast<std::size_t>(code) >= kTexts.size())
        return kUnrecognized;
    return kTexts[static_cast<std::size_t>(code)];
}

} // namespace Corvane
