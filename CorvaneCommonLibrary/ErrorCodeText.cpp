#include "ErrorCodeText.h"

#include <QtGlobal>

#include <array>

namespace Corvane {

namespace {

constexpr const char* kUnrecognized = QT_TRANSLATE_NOOP("CorvaneLinguist", "Unrecognized error");

// Indexed by code. Codes 9, 21 and 32 to 34 are never shown with a text of
// their own (reserved, a connect-time detail, or LDAP internals). The texts
// are also the keys under which the screens look up their words in the
// "CorvaneLinguist" catalogue.
constexpr std::array<const char*, 38> kTexts = {
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Success"),                                                // 0
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Moved Permanently"),                                      // 1
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Invalid request"),                                        // 2
    QT_TRANSLATE_NOOP("CorvaneLinguist", "No response"),                                            // 3
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Authentication failed"),                                  // 4
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Network error"),                                          // 5
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Not support device"),                                     // 6
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Account Blocked"),                                        // 7
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Management database Error"),                              // 8
    kUnrecognized,                                                                                  // 9
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Strong Password is required"),                            // 10
    QT_TRANSLATE_NOOP("CorvaneLinguist", "User Full"),                                              // 11
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Permission Denied"),                                      // 12
    QT_TRANSLATE_NOOP("CorvaneLinguist", "InCompatible File"),                                      // 13
    QT_TRANSLATE_NOOP("CorvaneLinguist", "UpdateFail"),                                             // 14
    QT_TRANSLATE_NOOP("CorvaneLinguist", "DDNS Error"),                                             // 15
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Failed to connect to Corvane Cloud"),                     // 16
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Failed to get P2P serverinformation from Corvane Cloud."), // 17
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Failed to add user to Corvane Cloud"),                    // 18
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Failed to add device to Corvane Cloud"),                  // 19
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Failed to connect via P2P"),                              // 20
    kUnrecognized,                                                                                  // 21
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Backup Service Error"),                                   // 22
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Restore Service Error"),                                  // 23
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Reset Service Error"),                                    // 24
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Device mismatch Error"),                                  // 25
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Already Registered"),                                     // 26
    QT_TRANSLATE_NOOP("CorvaneLinguist", "System Menu Used"),                                       // 27
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Fwupdate Media Error"),                                   // 28
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Mutual Authentication Error"),                            // 29
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Fwupdate canceled"),                                      // 30
    QT_TRANSLATE_NOOP("CorvaneLinguist", "ID does not exist."),                                     // 31
    kUnrecognized,                                                                                  // 32
    kUnrecognized,                                                                                  // 33
    kUnrecognized,                                                                                  // 34
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Cannot Access Resource"),                                 // 35
    QT_TRANSLATE_NOOP("CorvaneLinguist", "MAC address error"),                                      // 36
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Product number error"),                                   // 37
};

} // namespace

std::string ErrorCodeToString(int code)
{
    if (code < 0 || static_cast<std::size_t>(code) >= kTexts.size())
        return kUnrecognized;
    return kTexts[static_cast<std::size_t>(code)];
}

} // namespace Corvane
