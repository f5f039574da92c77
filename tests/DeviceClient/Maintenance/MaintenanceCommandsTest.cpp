// The maintenance commands on their own: every request target they build
// (tables), and each reply parser on its fixture (tests/data/maintenance).

#include "TestSupport.h"

#include "DeviceConfigBackupRestore.h"
#include "cgis/CgiUri.h"
#include "cgis/IoCgi.h"
#include "cgis/SecurityCgi.h"
#include "cgis/SystemMaintenanceCgi.h"
#include "cgis/VideoCgi.h"

#include <Responses/DeviceMaintenanceResponses.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <climits>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;

namespace {

// Every command in these tests takes this as its first argument. None of the expected targets
// contains it, so it never becomes part of a request.
const std::string Prefix = "[Test] ";

std::shared_ptr<DeviceSnapshotRequest> Snapshot(const std::string& channel)
{
    auto r = std::make_shared<DeviceSnapshotRequest>();
    r->channelID = channel;
    return r;
}

// Only the channel and the time span vary between cases. The fixed values come back at the end of
// each expected thumbnail target as Width=160&Height=90&Column=10&Row=1&OverlappedID=0.
std::shared_ptr<DeviceThumbnailRequest> Thumbnail(const std::string& channel, int64_t from, int64_t to)
{
    auto r = std::make_shared<DeviceThumbnailRequest>();
    r->channelID = channel;
    r->fromDate = from;
    r->toDate = to;
    r->width = 160;
    r->height = 90;
    r->column = 10;
    r->row = 1;
    r->overlappedId = 0;
    return r;
}

std::shared_ptr<DeviceSetAlarmOutputRequest> Alarm(const std::string& id, bool on)
{
    auto r = std::make_shared<DeviceSetAlarmOutputRequest>();
    r->alarmOutputID = id;
    r->on = on;
    return r;
}

// An empty password is a case of its own: the target then has no IsEncryptionKeyEncrypted
// parameter, while "pw" adds IsEncryptionKeyEncrypted=True.
std::shared_ptr<DeviceConfigBackupRequest> Backup(const std::string& password)
{
    auto r = std::make_shared<DeviceConfigBackupRequest>();
    r->password = password;
    return r;
}

// The two arguments add their parameters independently: exclude adds ExcludeSettings=Network and a
// non-empty password adds IsDecryptionKeyEncrypted=True. With false and "" the target ends at
// action=control.
std::shared_ptr<DeviceConfigRestoreRequest> Restore(bool exclude, const std::string& password)
{
    auto r = std::make_shared<DeviceConfigRestoreRequest>();
    r->excludeNetworkSettings = exclude;
    r->password = password;
    return r;
}

// Runs f with spdlog's default logger replaced by one that writes to a string, and returns what
// was logged. f has to do its logging before it returns, because the text is read right after it.
// Code that logs through another logger is not captured.
template <class F>
std::string CaptureLog(F f)
{
    std::ostringstream lines;
    // Held so that the old logger stays alive during the swap and can be put back afterwards.
    auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>("capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(lines));
    // A new spdlog logger starts at info level, which would drop debug and trace lines before they
    // reach the sink.
    logger->set_level(spdlog::level::trace);
    // Message text alone, without time or level, so that a test can look for the exact wording.
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);
    f();
    // The sink refers to the local stream, so the default logger must stop using it before this
    // function returns.
    spdlog::set_default_logger(previous);
    return lines.str();
}

} // namespace

// Compares whole targets, so the order of the parameters and the percent-encoding count as well as
// the values. Channel ids count from 1 and the target from 0: "2" gives Channel=1. Text that is no
// number, or too large a one such as "99999999999", gives Channel=0, just like "1". "-2147483648"
// gives -2147483649, so the subtraction must be done in more than 32 bits.
TEST(MaintenanceCommands, RequestTargets)
{
    const struct {
        // A factory instead of a finished command, so that commands of different types fit one
        // table and each is built only when its row is checked.
        std::function<std::shared_ptr<BaseCommand>()> make;
        // Values from the caller appear here encoded: alarm id "1&x=y" becomes 1%26x%3Dy and so
        // stays one parameter name instead of adding a second parameter. Thumbnail times lose
        // their milliseconds: 1700003600500 is written as 23:13:20Z.
        std::string uri;
    } cases[] = {
        {[] { return std::make_shared<VideoSnapshotView>(Prefix, Snapshot("2")); },
         "/vlk-cgi/video.cgi?msubmenu=snapshot&action=view&Channel=1"},
        {[] { return std::make_shared<VideoSnapshotView>(Prefix, Snapshot("1")); },
         "/vlk-cgi/video.cgi?msubmenu=snapshot&action=view&Channel=0"},
        {[] { return std::make_shared<VideoSnapshotView>(Prefix, Snapshot("abc")); },
         "/vlk-cgi/video.cgi?msubmenu=snapshot&action=view&Channel=0"},
        {[] { return std::make_shared<VideoSnapshotView>(Prefix, Snapshot("")); },
         "/vlk-cgi/video.cgi?msubmenu=snapshot&action=view&Channel=0"},
        {[] { return std::make_shared<VideoSnapshotView>(Prefix, Snapshot("0")); },
         "/vlk-cgi/video.cgi?msubmenu=snapshot&action=view&Channel=-1"},
        {[] { return std::make_shared<VideoSnapshotView>(Prefix, Snapshot("99999999999")); },
         "/vlk-cgi/video.cgi?msubmenu=snapshot&action=view&Channel=0"},
        {[] { return std::make_shared<VideoSnapshotView>(Prefix, Snapshot("-2147483648")); },
         "/vlk-cgi/video.cgi?msubmenu=snapshot&action=view&Channel=-2147483649"},
        {[] { return std::make_shared<VideoThumbnailView>(Prefix, Thumbnail("2", 1700000000000, 1700003600500)); },
         "/vlk-cgi/video.cgi?msubmenu=thumbnail&action=view&Channel=1&FromDate=2023-11-14T22:13:20Z"
         "&ToDate=2023-11-14T23:13:20Z&Width=160&Height=90&Column=10&Row=1&OverlappedID=0"},
        {[] { return std::make_shared<VideoThumbnailView>(Prefix, Thumbnail("1", 0, 999)); },
         "/vlk-cgi/video.cgi?msubmenu=thumbnail&action=view&Channel=0&FromDate=1970-01-01T00:00:00Z"
         "&ToDate=1970-01-01T00:00:00Z&Width=160&Height=90&Column=10&Row=1&OverlappedID=0"},
        {[] { return std::make_shared<IoAlarmOutputControl>(Prefix, Alarm("1", true)); },
         "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=control&AlarmOutput.1.State=On"},
        {[] { return std::make_shared<IoAlarmOutputControl>(Prefix, Alarm("2", false)); },
         "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=control&AlarmOutput.2.State=Off"},
        {[] { return std::make_shared<IoAlarmOutputControl>(Prefix, Alarm("1&x=y", true)); },
         "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=control&AlarmOutput.1%26x%3Dy.State=On"},
        {[] { return std::make_shared<IoAlarmOutputControl>(Prefix, Alarm("1/2!", true)); },
         "/vlk-cgi/io.cgi?msubmenu=alarmoutput&action=control&AlarmOutput.1%2F2%21.State=On"},
        {[] { return std::make_shared<SystemStorageInfoView>(Prefix); },
         "/vlk-cgi/system.cgi?msubmenu=storageinfo&action=view"},
        {[] { return std::make_shared<DevicePasswordExpiryView>(Prefix); },
         "/vlk-cgi/security.cgi?msubmenu=passwordexpiry&action=view"},
        {[] { return std::make_shared<DeviceExtendPasswordExpirationAction>(Prefix); },
         "/vlk-cgi/security.cgi?msubmenu=passwordexpiry&action=set&ExpiryDurationSettingInMonths=0"},
        {[] { return std::make_shared<SecurityRsa>(Prefix); }, "/vlk-cgi/security.cgi?msubmenu=rsa&action=view"},
        {[] { return std::make_shared<SecurityUserView>(Prefix, "operator"); },
         "/vlk-cgi/security.cgi?msubmenu=users&action=view&UserID=operator"},
        {[] { return std::make_shared<SecurityUserView>(Prefix, "a&b c"); },
         "/vlk-cgi/security.cgi?msubmenu=users&action=view&UserID=a%26b%20c"},
        {[] { return std::make_shared<SecurityUserView>(Prefix, "ops@site/1"); },
         "/vlk-cgi/security.cgi?msubmenu=users&action=view&UserID=ops%40site%2F1"},
        {[] { return std::make_shared<SecurityUserUpdate>(Prefix, "3", "ops@site/1", PasswordForm::Encrypted, "x"); },
         "/vlk-cgi/security.cgi?msubmenu=users&action=update&Index=3&UserID=ops%40site%2F1&IsPasswordEncrypted=True"},
        {[] { return std::make_shared<SecurityUserUpdate>(Prefix, "0", "operator", PasswordForm::Encrypted, "x"); },
         "/vlk-cgi/security.cgi?msubmenu=users&action=update&Index=0&UserID=operator&IsPasswordEncrypted=True"},
        {[] { return std::make_shared<SecurityUserUpdate>(Prefix, "0", "operator", PasswordForm::Plain, "p&w=!"); },
         "/vlk-cgi/security.cgi?msubmenu=users&action=update&Index=0&UserID=operator&Password=p%26w%3D%21"},
        {[] { return std::make_shared<ConfigBackupControl>(Prefix, Backup("")); },
         "/vlk-cgi/system.cgi?msubmenu=configbackup&action=control"},
        {[] { return std::make_shared<ConfigBackupControl>(Prefix, Backup("pw")); },
         "/vlk-cgi/system.cgi?msubmenu=configbackup&action=control&IsEncryptionKeyEncrypted=True"},
        {[] { return std::make_shared<ConfigRestoreControl>(Prefix, Restore(true, "pw")); },
         "/vlk-cgi/system.cgi?msubmenu=configrestore&action=control&ExcludeSettings=Network"
         "&IsDecryptionKeyEncrypted=True"},
        {[] { return std::make_shared<ConfigRestoreControl>(Prefix, Restore(false, "")); },
         "/vlk-cgi/system.cgi?msubmenu=configrestore&action=control"},
        {[] { return std::make_shared<ConfigRestoreControl>(Prefix, Restore(true, "")); },
         "/vlk-cgi/system.cgi?msubmenu=configrestore&action=control&ExcludeSettings=Network"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.make()->RequestUri(), c.uri);
}

TEST(MaintenanceCommands, PasswordsAreMaskedWhereverTheyTravel)
{
    // A plain password is a value of the update's target, which the logs
    // show masked; an encrypted one is the body alone.
    SecurityUserUpdate plain(Prefix, "0", "operator", PasswordForm::Plain, "p&w=!");
    // The plain form puts the password in the target, so nothing is left for the body.
    EXPECT_EQ(plain.RequestBody(), "");
    // The value is replaced as a whole, encoded characters included: Password=p%26w%3D%21 becomes
    // Password=***, and the other parameters stay readable.
    EXPECT_EQ(CgiUri::Redacted(plain.RequestUri()),
              "/vlk-cgi/security.cgi?msubmenu=users&action=update&Index=0&UserID=operator&Password=***");
    SecurityUserUpdate encrypted(Prefix, "0", "operator", PasswordForm::Encrypted, "cipher");
    EXPECT_EQ(encrypted.RequestBody(), "cipher");
    // The target carries only the flag IsPasswordEncrypted=True. The ciphertext must not show up
    // there.
    EXPECT_EQ(encrypted.RequestUri().find("cipher"), std::string::npos);
    // A backup password takes the same way as an encrypted user password: the text is the body,
    // and the target says no more than that a key is present.
    ConfigBackupControl backup(Prefix, Backup("secret"));
    EXPECT_EQ(backup.RequestBody(), "secret");
    EXPECT_EQ(backup.RequestUri().find("secret"), std::string::npos);
}

// Milliseconds are rounded down to the second, not towards zero. 999 is still second 0, but -1
// belongs to the second before it, 1969-12-31T23:59:59Z; plain integer division would give 1970
// for both. The other rows cover the leap day of 2000 and the last second with a four-digit year.
TEST(MaintenanceCommands, UtcSecondsText)
{
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {999, "1970-01-01T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {951782400000, "2000-02-29T00:00:00Z"},
        {253402300799000, "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtcSecondsText(c.ms), c.text) << c.ms;
    // The extremes format without overflowing.
    EXPECT_FALSE(UtcSecondsText(INT64_MIN).empty());
    // Only a non-empty result is asked for: this value lies about 292 million years ahead, where
    // the year no longer fits four digits.
    EXPECT_FALSE(UtcSecondsText(INT64_MAX).empty());
}

// Runs each reply through both picture commands, which must agree on success and on the amount of
// data kept. An image/jpeg reply is taken as the picture and fails when empty. A text/plain reply
// starting with NG fails with the code mapped from its number, 702 to SystemMenuUsed and 610 to
// CannotAccessResource.
TEST(MaintenanceCommands, JpegReplies)
{
    const struct {
        std::string contentType;
        std::string body;
        bool success;
        // Bytes are kept for image/jpeg only. The three bytes of "abc" sent as
        // application/octet-stream parse successfully and still leave the data empty.
        std::size_t dataSize;
        ErrorCode code;
    } cases[] = {
        {"image/jpeg", "\xff\xd8\xff\xd9", true, 4, ErrorCode::Success},
        {"image/jpeg", "", false, 0, ErrorCode::InvalidRequest},
        {"application/octet-stream", "abc", true, 0, ErrorCode::Success},
        {"text/plain", "Value=1\r\n", true, 0, ErrorCode::Success},
        {"text/plain", "NG\r\nError Code : 702\r\nError Details\r\nSetup in use\r\n", false, 0,
         ErrorCode::SystemMenuUsed},
        {"text/plain", "NG\r\nError Code : 610\r\nError Details\r\nNo access\r\n", false, 0,
         ErrorCode::CannotAccessResource},
    };
    for (const auto& c : cases) {
        // Names the row by type and size, because the body may hold raw picture bytes that would
        // garble the test output.
        SCOPED_TRACE(c.contentType + " " + std::to_string(c.body.size()));
        VideoSnapshotView snapshot(Prefix, Snapshot("1"));
        ParseContentResult parsed;
        const std::string log = CaptureLog([&] { parsed = snapshot.ParseContent(c.contentType, c.body); });
        EXPECT_EQ(parsed.isSuccess, c.success);
        // The error code is compared for failures only; the Success entries in the table just fill
        // the column.
        if (!c.success) {
            EXPECT_EQ(parsed.errorCode, c.code);
        }
        // Read after failed parses too, so the command must have a response object whatever the
        // reply was.
        auto& response = static_cast<DeviceSnapshotResponse&>(*snapshot.response());
        EXPECT_EQ(response.data.size(), c.dataSize);
        // The same in every row, also for text/plain replies: this field does not repeat the
        // content type that was received.
        EXPECT_EQ(response.contentType, "image/jpeg");
        // An empty picture is the one failure here that comes without a device error code, so its
        // log line is checked as well.
        if (c.contentType == "image/jpeg" && c.body.empty()) {
            EXPECT_NE(log.find("JPEG size is zero."), std::string::npos);
        }

        // The time span plays no part in parsing, so zeros will do.
        VideoThumbnailView thumbnail(Prefix, Thumbnail("1", 0, 0));
        EXPECT_EQ(thumbnail.ParseContent(c.contentType, c.body).isSuccess, c.success);
        EXPECT_EQ(static_cast<DeviceThumbnailResponse&>(*thumbnail.response()).data.size(), c.dataSize);
    }
}

// Used and total space are summed over all storages in the reply, and a single bad status makes
// the whole answer not normal. Values are read from the response that ProcessPost returns after a
// successful ParseContent.
TEST(MaintenanceCommands, StorageInfoFixtureAndValues)
{
    SystemStorageInfoView view(Prefix);
    ASSERT_TRUE(view.ParseContent("text/plain", ReadFile(DataPath("maintenance/system.storageinfo.txt"))).isSuccess);
    auto response = std::static_pointer_cast<DeviceStorageInfoResponse>(view.ProcessPost());
    EXPECT_EQ(response->usedSpace, 150);
    EXPECT_EQ(response->totalSpace, 1500);
    EXPECT_FALSE(response->isNormal);

    const struct {
        std::string text;
        // Leading digits count and the rest is ignored: "12abc" adds 12 and "abc" adds 0, which
        // makes 12 in all.
        int32_t used;
        // The sum stops at the largest 32-bit value. Twice 2147483647 would otherwise wrap around
        // to -2.
        int32_t total;
        // True until a status other than the exact text "Normal" is seen. No status at all is
        // therefore normal, while "normal" in lower case is not.
        bool normal;
    } cases[] = {
        {"", 0, 0, true},
        {"Storage.0.UsedSpace=12abc\r\nStorage.1.UsedSpace=abc\r\nStorage.0.Status=Normal\r\n", 12, 0, true},
        {"Storage.0.TotalSpace=2147483647\r\nStorage.1.TotalSpace=2147483647\r\n", 0, INT32_MAX, true},
        {"Storage.0.Status=Fail\r\nStorage.1.Status=Normal\r\n", 0, 0, false},
        {"Storage.0.Status=normal\r\n", 0, 0, false},
    };
    for (const auto& c : cases) {
        // A new view for each row, so that no sums carry over from the one before.
        SystemStorageInfoView v(Prefix);
        ASSERT_TRUE(v.ParseContent("text/plain", c.text).isSuccess);
        auto r = std::static_pointer_cast<DeviceStorageInfoResponse>(v.ProcessPost());
        EXPECT_EQ(r->usedSpace, c.used) << c.text;
        EXPECT_EQ(r->totalSpace, c.total) << c.text;
        EXPECT_EQ(r->isNormal, c.normal) << c.text;
    }
}

TEST(MaintenanceCommands, PasswordExpiryFixtureAndValues)
{
    const struct {
        std::string text;
        // A missing PasswordExpired line counts as not expired, although any text other than
        // "False" in that line counts as expired.
        bool expired;
        // Zero stands for both a missing value and one that is no number, such as "x".
        int32_t months;
    } cases[] = {
        {ReadFile(DataPath("maintenance/security.passwordexpiry.txt")), false, 6},
        {"PasswordExpired=false\r\n", true, 0}, // only the exact "False" means not expired
        {"PasswordExpired=True\r\nDefaultExpiryDurationSettingInMonths=x\r\n", true, 0},
        {"Other=1\r\n", false, 0},
    };
    for (const auto& c : cases) {
        DevicePasswordExpiryView view(Prefix);
        ASSERT_TRUE(view.ParseContent("text/plain", c.text).isSuccess);
        auto r = std::static_pointer_cast<DeviceGetPasswordExpiryResponse>(view.ProcessPost());
        EXPECT_EQ(r->passwordExpired, c.expired) << c.text;
        EXPECT_EQ(r->defaultExpiryDurationSettingInMonths, c.months) << c.text;
    }
}

// Finding the user is split in two: ParseContent collects every name with its index, and
// ProcessPost then looks for the wanted name. A reply without that name therefore parses
// successfully and fails only in the second step.
TEST(MaintenanceCommands, UserListFixture)
{
    SecurityUserView view(Prefix, "operator");
    ParseContentResult parsed;
    const std::string log = CaptureLog(
        [&] { parsed = view.ParseContent("text/plain", ReadFile(DataPath("maintenance/security.users.txt"))); });
    ASSERT_TRUE(parsed.isSuccess);
    // A line whose key does not have the expected form is logged and skipped. It must not fail the
    // whole reply.
    EXPECT_NE(log.find("Failed to find a exact index : Users.6.Extra"), std::string::npos) << log;
    // Name to index, the index kept as text as SecurityUserUpdate takes it. It is the device's own
    // number and not a position in the list: viewer has 7 although there are three users.
    const std::unordered_map<std::string, std::string> expected = {
        {"admin", "0"}, {"operator", "2"}, {"viewer", "7"}}; // the first line of a user wins
    EXPECT_EQ(view.users(), expected);
    EXPECT_EQ(view.ProcessPost(), nullptr); // found: the chain goes on

    SecurityUserView missing(Prefix, "ghost");
    ASSERT_TRUE(missing.ParseContent("text/plain", ReadFile(DataPath("maintenance/security.users.txt"))).isSuccess);
    // A response here, instead of null, ends the chain with an error, so no further command runs
    // for a user the device does not know.
    auto answer = missing.ProcessPost();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->errorCode, ErrorCode::InvalidRequest);
}

TEST(MaintenanceCommands, RsaKeyFixture)
{
    SecurityRsa rsa(Prefix);
    EXPECT_TRUE(rsa.parseOnHttpError());
    EXPECT_TRUE(rsa.postOnParseError());
    ASSERT_TRUE(rsa.ParseContent("application/json", ReadFile(DataPath("maintenance/security.rsa.json"))).isSuccess);
    // The key must keep its real line breaks, since PEM text needs the header, the data and the
    // footer on separate lines.
    EXPECT_EQ(rsa.publicKey(), "-----BEGIN RSA PUBLIC KEY-----\nMIIBCgKCAQEA\n-----END RSA PUBLIC KEY-----\n");
    EXPECT_EQ(rsa.ProcessPost(), nullptr);

    // An empty object, an array, a key of the wrong type, a reply without a key and text that is
    // no JSON: each must leave the key empty, so that callers can test for that alone.
    for (const char* body : {"{}", "[1]", "{\"PublicKey\": 5}", "{\"Response\":\"Fail\"}", "not json"}) {
        SecurityRsa other(Prefix);
        // The parse result is left unchecked on purpose of this loop: only the empty key matters.
        other.ParseContent("application/json", body);
        EXPECT_TRUE(other.publicKey().empty()) << body;
    }
}

TEST(MaintenanceCommands, BackupFilePaths)
{
    // Only what no file name can hold (NUL) is taken out of the name.
    using namespace std::string_literals;
    const struct {
        // Rows with a NUL inside use the s suffix. Without it the literal would end at the first
        // NUL when it is turned into a string, and the row would test a shorter path.
        std::string path;
        // A NUL in the file name is removed, but one in the directory part refuses the path. The
        // name is judged after the removal: ".\0." turns into ".." and is refused, and a name of
        // nothing but NUL ends up empty and is refused too.
        bool usable;
        std::string result;
        // Tells whether a NUL was taken out, also when the path is refused afterwards.
        bool changed;
    } cases[] = {
        {"/backups/Lobby Recorder.bin", true, "/backups/Lobby Recorder.bin", false},
        {"/backups/a<b>:c|d?e*f\"g.bin", true, "/backups/a<b>:c|d?e*f\"g.bin", false},
        {std::string("/backups/ctl\x01\x1f.bin"), true, "/backups/ctl\x01\x1f.bin", false},
        {"/backups/name. . ", true, "/backups/name. . ", false},
        {"/backups/back\\slash.bin", true, "/backups/back\\slash.bin", false},
        {"/backups/...", true, "/backups/...", false},
        {"/backups/n\0ul\0.bin"s, true, "/backups/nul.bin", true},
        {"relative.bin", true, "relative.bin", false},
        {"/back\0ups/x.bin"s, false, "", false},
        {"/backups/\0"s, false, "", true},
        {"/backups/.\0."s, false, "", true},
        {"/backups/../etc/passwd", false, "", false},
        {"/backups/..", false, "", false},
        {"..\\windows\\x.bin", false, "", false},
        {"/backups/", false, "", false},
        {"/backups/.", false, "", false},
        {"", false, "", false},
    };
    for (const auto& c : cases) {
        // A copy, because the call edits the path in place and the table is const.
        std::string path = c.path;
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // check below.
        bool changed = !c.changed;
        EXPECT_EQ(SanitiseBackupFilePath(path, changed), c.usable) << c.path;
        EXPECT_EQ(changed, c.changed) << c.path;
        // What a refused path looks like afterwards is not part of the contract.
        if (c.usable) {
            EXPECT_EQ(path, c.result);
        }
    }
    // Two dots are refused only as a whole path component, as in the next check; inside a name
    // they are ordinary characters.
    EXPECT_TRUE(IsPlainFilePath("/backups/config..bin"));
    EXPECT_FALSE(IsPlainFilePath("/a/../b"));
    // This function only answers yes or no, so a NUL makes it refuse the path where the one above
    // would remove it.
    EXPECT_FALSE(IsPlainFilePath("/a/b\0.bin"s));
}
