#include "Logging/OsVersion.h"

#include <gtest/gtest.h>

#include <string>

using Corvane::OsVersion;

namespace {

std::string Text(const OsVersion& os)
{
    return os.name + " / " + std::to_string(os.major) + "." + std::to_string(os.minor) + "." +
           std::to_string(os.micro);
}

} // namespace

TEST(OsVersion, OsReleaseGivesNameAndVersionOrNothing)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n",
         "Debian GNU/Linux / 12.0.0"},
        {"NAME=Ubuntu\r\nVERSION_ID=22.04\r\n", "Ubuntu / 22.4.0"},
        {"NAME='Fedora Linux'\nVERSION_ID=39.1.7\n", "Fedora Linux / 39.1.7"},
        {"NAME=\"Say \\\"hi\\\"\"\nVERSION_ID=\"1.2\"\n", "Say \"hi\" / 1.2.0"},
        // Debian testing and unstable name no version: nothing from this file.
        {"PRETTY_NAME=\"Debian GNU/Linux trixie/sid\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n", " / -1.-1.-1"},
        {"NAME=Rolling\nVERSION_ID=rolling\n", " / -1.-1.-1"},
        {"VERSION_ID=3\n", " / -1.-1.-1"},
        {"", " / -1.-1.-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Corvane::OsVersionFromOsRelease(c.text)), c.expected) << c.text;
}

TEST(OsVersion, UnameReleaseGivesTheLeadingNumbers)
{
    EXPECT_EQ(Text(Corvane::OsVersionFromUname("Linux", "6.1.0-18-amd64")), "Linux / 6.1.0");
    EXPECT_EQ(Text(Corvane::OsVersionFromUname("FreeBSD", "14.0-RELEASE")), "FreeBSD / 14.0.0");
    EXPECT_EQ(Text(Corvane::OsVersionFromUname("Linux", "")), "Linux / -1.-1.-1");
}

TEST(OsVersion, TheRunningSystemHasANameAndAVersion)
{
    const OsVersion os = Corvane::CurrentOsVersion();
    EXPECT_FALSE(os.name.empty());
    EXPECT_GE(os.major, 0) << Text(os);
    EXPECT_GE(os.minor, 0) << Text(os);
    EXPECT_GE(os.micro, 0) << Text(os);
}
