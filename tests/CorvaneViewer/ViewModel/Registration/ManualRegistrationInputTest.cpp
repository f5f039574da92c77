#include <ManualRegistrationInput.h>

#include <gtest/gtest.h>

using Corvane::Viewer::CheckManualRegistrationInput;
using Corvane::Viewer::ManualRegistrationInput;

TEST(ManualRegistrationInput, ChecksInThePagesOrder)
{
    const struct {
        ManualRegistrationInput input;
        const char* error;
    } cases[] = {
        {{"IPv4", "admin", "pw", "10.0.0.1", "10.0.0.3", "80", true}, ""},
        {{"IPv4", "", "pw", "bad", "bad", "0", true}, "Please check Id and Password."},
        {{"IPv4", "admin", "", "10.0.0.1", "10.0.0.3", "80", true}, "Please check Id and Password."},
        {{"DDNS/P2P", "admin", "pw", "", "", "", true}, "Please check product ID."},
        {{"IPv4", "admin", "pw", "10.0.0.1", "10.0.0.3", "0", true}, "Please check port."},
        {{"URL", "admin", "pw", "cam", "", "", true}, "Please check port."},
        {{"IPv4", "admin", "pw", "10.0.0.256", "10.0.0.3", "80", true}, "Please check IP address."},
        {{"IPv4+SSL", "admin", "pw", "10.0.0.1", "10.0.0", "443", true}, "Please check IP address."},
        {{"IPv6", "admin", "pw", "", "", "80", true}, "Please check IP address."},
        {{"URL+SSL", "admin", "pw", "", "", "443", true}, "Please check address."},
        {{"DDNS/SIP", "admin", "pw", "00A1B2C3D4E", "", "", true}, "Please check MAC address."},
        {{"DDNS/SIP", "admin", "pw", "00A1B2C3D4EG", "", "", true}, "Please check MAC address."},
        {{"DDNS/SIP", "admin", "pw", "00a1B2C3D4E5", "", "", true}, ""},
        {{"DDNS/SIP", "admin", "pw", "ABC8DEF8GHI3JRS", "", "", false}, "Please check the product number."},
        {{"DDNS/SIP", "admin", "pw", "ABC8DEF8GHI3JRS6", "", "", false}, ""},
        // Taken as typed or refused: never a shortened or repaired value.
        {{"IPv4", "admin", "pw", "300.1.1.1", "300.1.1.1", "80", true}, "Please check IP address."},
        {{"IPv4", "admin", "pw", "10.0.0.1", "10.0.0.3", "70000", true}, "Please check port."},
        {{"IPv4", "admin", "pw", "10.0.0.1", "10.0.0.3", "8o", true}, "Please check port."},
        {{"IPv6", "admin", "pw", "fd00::1::2", "", "80", true}, "Please check IP address."},
        {{"IPv6", "admin", "pw", "10.0.0.1", "", "80", true}, "Please check IP address."},
        {{"IPv6+SSL", "admin", "pw", "[fd00::1]", "", "443", true}, ""},
        {{"IPv6", "admin", "pw", "fd00::1", "", "80", true}, ""},
        {{"URL", "admin", "pw", "300.1.1.1", "", "80", true}, "Please check address."},
        {{"URL", "admin", "pw", "admin:pw@nvr.example.com", "", "80", true}, "Please check address."},
        {{"URL+SSL", "admin", "pw", "nvr.example.com/web", "", "443", true}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.type.toStdString() + " " + c.input.address.toStdString());
        EXPECT_EQ(CheckManualRegistrationInput(c.input), QString::fromLatin1(c.error));
    }
}
