/*
 * Pins down small helpers with tables of inputs and expected results: the RTSP address used to
 * probe a port, the match between a certificate's MAC and a device's interfaces, the conversion
 * between MAC addresses and serials, and the recognition of fisheye models. The two serial
 * conversions are checked as inverses, on the same three pairs. Input that does not fit is
 * expected to give an empty string or false, and a model that is not recognised leaves the output
 * argument as it was.
 */
#include "RtspPortProbe.h"
#include "Utility/FisheyeModel.h"
#include "Utility/MacSerial.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdio>

using namespace Corvane;
using namespace Corvane::Device;

TEST(RtspPortProbe, ProbeUrl)
{
    struct Case {
        const char* ip;
        std::uint16_t port;
        bool recorder;
        std::int32_t maxChannel;
        const char* url;
    };
    // A recorder gets the LiveChannel path at either channel count. Another device gets "/0/"
    // before the codec when maxChannel is 0 or 1, but not at 4. A bare IPv6 address is put in
    // brackets so that its colons stay apart from the port, and one already in brackets is not
    // wrapped twice.
    const Case cases[] = {
        {"10.0.0.5", 554, true, 16, "rtsp://10.0.0.5:554/LiveChannel/0/media.qmf"},
        {"10.0.0.5", 554, true, 1, "rtsp://10.0.0.5:554/LiveChannel/0/media.qmf"},
        {"10.0.0.7", 8554, false, 1, "rtsp://10.0.0.7:8554/0/H.264/media.qmf"},
        {"10.0.0.7", 554, false, 0, "rtsp://10.0.0.7:554/0/H.264/media.qmf"},
        {"10.0.0.9", 554, false, 4, "rtsp://10.0.0.9:554/H.264/media.qmf"},
        {"fe80::1", 554, false, 1, "rtsp://[fe80::1]:554/0/H.264/media.qmf"},
        {"[fe80::1]", 554, false, 1, "rtsp://[fe80::1]:554/0/H.264/media.qmf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtspProbeUrl(c.ip, c.port, c.recorder, c.maxChannel), c.url);
    EXPECT_EQ(MediaProtocolAfterProbe(true), 0);
    EXPECT_EQ(MediaProtocolAfterProbe(false), 2);
}

TEST(RtspPortProbe, CertificateMacAgainstInterfaces)
{
    const NetworkInterfaceMap interfaces = {{"02:00:00:AB:CD:EF", "10.0.0.5"}, {"02:00:00:ab:cd:f0", "10.0.0.6"}};
    // Letter case is ignored on both sides: here the interface is upper case and the argument
    // lower, in the next check the other way round.
    EXPECT_TRUE(CertificateMacMatches(interfaces, "020000abcdef"));
    EXPECT_TRUE(CertificateMacMatches(interfaces, "020000ABCDF0"));
    // Separators are removed on the interface side only.
    EXPECT_FALSE(CertificateMacMatches(interfaces, "02:00:00:AB:CD:EF"));
    EXPECT_FALSE(CertificateMacMatches(interfaces, "020000ABCDEE"));
    EXPECT_FALSE(CertificateMacMatches({}, "020000ABCDEF"));
    // No certificate address proves nothing, even against an interface
    // listed without one.
    EXPECT_FALSE(CertificateMacMatches(interfaces, ""));
    EXPECT_FALSE(CertificateMacMatches({{"", "10.0.0.1"}}, ""));
}

TEST(MacSerial, MacToSerial)
{
    struct Case {
        const char* mac;
        const char* serial;
    };
    // Digits 0 to 9 become A to J, and hex A to F become R to W. The CRC of the twelve letters
    // supplies four check characters, one after each group of three: 0123456789AB gives
    // ABCDEFGHIJRS with CRC 0x8836, hence ABC8DEF8GHI3JRS6. Separators, a wrong length or a
    // non-hex character give an empty string.
    const Case cases[] = {
        {"0123456789AB", "ABC8DEF8GHI3JRS6"},
        {"0123456789ab", "ABC8DEF8GHI3JRS6"},
        {"000000000000", "AAA7AAABAAA5AAAF"},
        {"FFFFFFFFFFFF", "WWW6WWWEWWWEWWW3"},
        {"01:23:45:67:89:AB", ""},
        {"0123456789A", ""},
        {"0123456789ABC", ""},
        {"0123456789AG", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertMacToSerial(std::string(c.mac)), c.serial) << c.mac;
    EXPECT_EQ(ConvertMacToSerial(QString("0123456789ab")), QString("ABC8DEF8GHI3JRS6"));
    EXPECT_EQ(Crc16CcittFalse("123456789"), 0x29B1);
    EXPECT_EQ(Crc16CcittFalse("ABCDEFGHIJRS"), 0x8836);
}

TEST(MacSerial, CheckDigitsKeepLeadingZeros)
{
    // Search the MAC space for a CRC below 0x1000: its serial still carries
    // four check digits, the first of them "0".
    bool found = false;
    for (unsigned n = 0; n < 4096 && !found; ++n) {
        char mac[13];
        std::snprintf(mac, sizeof mac, "0000000%05X", n);
        const std::string serial = ConvertMacToSerial(std::string(mac));
        ASSERT_EQ(serial.size(), 16u);
        std::string letters;
        // Every fourth character is a check digit; what is left are the twelve letters the CRC
        // covers.
        for (std::size_t i = 0; i < 16; ++i)
            if (i % 4 != 3)
                letters.push_back(serial[i]);
        // Below 0x1000 the top hex digit is zero, and formatting without padding would drop it and
        // shorten the serial.
        if (Crc16CcittFalse(letters) < 0x1000) {
            found = true;
            EXPECT_EQ(serial[3], '0');
            EXPECT_EQ(ConvertSerialToMAC(serial), mac);
        }
    }
    EXPECT_TRUE(found);
}

TEST(MacSerial, SerialToMac)
{
    struct Case {
        const char* serial;
        const char* mac;
    };
    const Case cases[] = {
        {"ABC8DEF8GHI3JRS6", "0123456789AB"},
        {"AAA7AAABAAA5AAAF", "000000000000"},
        {"WWW6WWWEWWWEWWW3", "FFFFFFFFFFFF"},
        {"ABC8DEF8GHI3JRS7", ""},   // check character does not match
        {"abc8def8ghi3jrs6", ""},   // converts, but the round trip gives upper case
        {"ABC8DEF8GHI3JRX6", ""},   // "X" is no hex letter
        {"ABC8DEF8GHI3JRS", ""},    // 15 characters
        {"0123456789AB", ""},       // 12 characters
        {"01:23:45:67:89:AB", ""},  // 17 characters
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertSerialToMAC(std::string(c.serial)), c.mac) << c.serial;
    EXPECT_EQ(ConvertSerialToMAC(QString("ABC8DEF8GHI3JRS6")), QString("0123456789AB"));
}

TEST(FisheyeModel, BuiltInNames)
{
    const std::vector<std::string>& names = FisheyeModelNames();
    ASSERT_EQ(names.size(), 9u);
    // The order decides which name wins when a model contains more than one of them.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    struct Case {
        const char* model;
        bool fisheye;
        const char* lens;
    };
    const Case cases[] = {
        {"MVF-8010R", true, "MVF-8010"}, // the shorter name sorts first and is contained
        {"MVF-9010RV", true, "MVF-9010RV"},
        {"PRE-MVF-3010-X", true, "MVF-3010"},
        {"mvf-3010", false, "unchanged"}, // case matters
        {"CNB-6083", false, "unchanged"},
        {"", false, "unchanged"},
    };
    for (const Case& c : cases) {
        // A marker value: without a match the argument must come back untouched.
        std::string lens = "unchanged";
        EXPECT_EQ(IsFisheyeModel(std::string(c.model), lens), c.fisheye) << c.model;
        EXPECT_EQ(lens, c.lens) << c.model;
    }
    QString lens = "keep";
    EXPECT_TRUE(IsFisheyeModel(QString("MVF-2010R"), lens));
    EXPECT_EQ(lens, QString("MVF-2010"));
    lens = "keep";
    EXPECT_FALSE(IsFisheyeModel(QString("XYZ"), lens));
    EXPECT_EQ(lens, QString("keep"));
}
