/*
 * Pins the text that ErrorCodeToString gives for each number from 0 to 37, and the fallback text
 * for numbers that have none. The first test walks a table in order, and the second probes the
 * gaps, the edges of the range and the call with an enumerator.
 */
#include "ErrorCodeText.h"

#include <gtest/gtest.h>

#include <climits>

using Corvane::ErrorCodeToString;

TEST(ErrorCodeText, EveryCodeGivesItsText)
{
    // The position in the table is the code, so a line added or removed in the middle shifts the
    // expectation of each later code. The first entry is code 0 and the last is code 37.
    const char* const expected[] = {
        "Success",
        "Moved Permanently",
        "Invalid request",
        "No response",
        "Authentication failed",
        "Network error",
        "Not support device",
        "Account Blocked",
        "Management database Error",
        "Unrecognized error",
        "Strong Password is required",
        "User Full",
        "Permission Denied",
        "InCompatible File",
        "UpdateFail",
        "DDNS Error",
        "Failed to connect to Corvane Cloud",
        "Failed to get P2P serverinformation from Corvane Cloud.",
        "Failed to add user to Corvane Cloud",
        "Failed to add device to Corvane Cloud",
        "Failed to connect via P2P",
        "Unrecognized error",
        "Backup Service Error",
        "Restore Service Error",
        "Reset Service Error",
        "Device mismatch Error",
        "Already Registered",
        "System Menu Used",
        "Fwupdate Media Error",
        "Mutual Authentication Error",
        "Fwupdate canceled",
        "ID does not exist.",
        "Unrecognized error",
        "Unrecognized error",
        "Unrecognized error",
        "Cannot Access Resource",
        "MAC address error",
        "Product number error",
    };
    for (int code = 0; code < static_cast<int>(std::size(expected)); ++code)
        EXPECT_EQ(ErrorCodeToString(code), expected[code]) << "code " << code;
}

TEST(ErrorCodeText, CodesWithoutTextAreUnrecognized)
{
    // 9, 21 and 32 to 34 are gaps inside the table above, and 38 is the first number past its end.
    // The negative and extreme values would read outside an array that is indexed without a range
    // check.
    for (int code : {9, 21, 32, 33, 34, 38, 39, 1000, INT_MAX, -1, INT_MIN})
        EXPECT_EQ(ErrorCodeToString(code), "Unrecognized error") << "code " << code;
    // The enumerator gives the same text as the last table entry, number 37.
    EXPECT_EQ(ErrorCodeToString(Corvane::ErrorCode::ProductNumberError), "Product number error");
}
