// Device password change and configuration backup and restore against the
// device emulator, whose RSA key pair the openssl tool makes for the test:
// what the device recovers of the password, what travels unencrypted and
// when that is refused, and that no log line holds a password.

#include "MaintenanceRig.h"

#include "../http/HttpPeers.h"

#include <Responses/DeviceMaintenanceResponses.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::Device;
using namespace CorvaneTest;
using namespace CorvaneTest::Impl;
using namespace CorvaneTest::Maintenance;

namespace {

// A 2048-bit key made once per test run by the openssl tool.
const std::string& DeviceKey()
{
    // Both locals are static, so the folder and the key in it last until the test program ends and
    // serve every emulator. The folder is declared first because making the path below uses it.
    static TempDir dir;
    // Runs on the first call only; later calls return the stored path without starting openssl
    // again. If openssl fails, the failure is recorded in the test that happened to call first,
    // and the path is returned all the same.
    static const std::string path = [] {
        const std::string file = dir.file("device-key.pem");
        EXPECT_EQ(RunCommand("openssl genrsa -out " + file + " 2048 2>/dev/null"), 0);
        return file;
    }();
    return path;
}

// The key file is passed in every mode, also in those where the client ends up with no usable key;
// the mode alone decides how the emulator answers the key request.
std::vector<std::string> KeyArgs(const std::string& mode)
{
    return {"--rsa-key", DeviceKey(), "--rsa-mode", mode};
}

// Confirmation is off unless a test asks for it, so a plain HTTP device without a usable key leads
// to the refusal with code 6 by default.
std::shared_ptr<DeviceChangeUserPasswordRequest> NewPassword(const std::string& password, bool confirmed = false)
{
    auto r = std::make_shared<DeviceChangeUserPasswordRequest>();
    r->password = password;
    r->unencryptedConfirmed = confirmed;
    return r;
}

// The requests that got past the Digest challenge.
std::vector<QJsonObject> Answered(const ImplEmulator& emulator, const std::string& prefix)
{
    std::vector<QJsonObject> out;
    // Entries without authOk are left out, so a request that was challenged and then repeated with
    // credentials counts once in the tests that compare sizes.
    for (const auto& entry : emulator.requestsTo(prefix))
        if (entry["authOk"].toBool())
            out.push_back(entry);
    return out;
}

// Same filter as Answered, but reduced to the target strings, for tests that only need to know how
// often a URL was asked for.
std::vector<std::string> Targets(const ImplEmulator& emulator, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& entry : emulator.requestsTo(prefix))
        if (entry["authOk"].toBool())
            out.push_back(entry["target"].toString().toStdString());
    return out;
}

} // namespace

TEST(PasswordChange, DeviceRecoversThePassword)
{
    // The & and = would break up a query string if they were put in as they are, so the plain rows
    // expect %26 and %3D in the target, and %21 for the exclamation mark.
    const std::string password = "N3w&pass=word!";
    const struct {
        std::string rsaMode;
        bool tls;
        bool confirmed;
        int code;
        bool sent;
        // Read only in rows where sent is true; on the refused rows it carries no meaning.
        bool encrypted;
    } cases[] = {
        {"key", false, false, 0, true, true},   // encrypted with the device's key
        {"none", false, false, 6, false, false}, // no key, plain HTTP: refused
        {"fail", false, false, 6, false, false},
        {"none", false, true, 0, true, false},  // the operator confirmed plain HTTP
        {"spki", true, false, 0, true, false},  // unusable key, but over HTTPS
        {"none", true, false, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rsaMode + (c.tls ? " https" : " http") + (c.confirmed ? " confirmed" : ""));
        // Declared outside the inner block, so it still collects what is logged while the client
        // and the emulator are taken down, and is read only after that.
        LogCapture log;
        {
            // The emulator comes before the client rig, so the client is destroyed first, while
            // its device still exists.
            ImplEmulator emulator(KeyArgs(c.rsaMode), c.tls);
            ClientRig rig;
            ConnectAll(rig, emulator);
            EXPECT_EQ(Code(Await([&](auto h) { rig.impl->DeviceChangeUserPassword(NewPassword(password, c.confirmed), h); })),
                      c.code);
            // The key and the user list are each fetched once in every row, the refused ones
            // included. A refusal holds back only the update that would carry the password.
            EXPECT_EQ(Targets(emulator, "/vlk-cgi/security.cgi?msubmenu=rsa").size(), 1u);
            EXPECT_EQ(Targets(emulator, "/vlk-cgi/security.cgi?msubmenu=users&action=view").size(), 1u);
            const auto updates = Answered(emulator, "/vlk-cgi/security.cgi?msubmenu=users&action=update");
            // Has to be an ASSERT: updates.back() below must not run on an empty vector.
            ASSERT_EQ(updates.size(), c.sent ? 1u : 0u);
            if (c.sent) {
                // Encrypted: the cipher as the POST body. Plain: the
                // password as the target's Password value of a GET.
                const auto& update = updates.back();
                EXPECT_EQ(update["method"].toString(), c.encrypted ? "POST" : "GET");
                EXPECT_EQ(update["target"].toString().toStdString(),
                          std::string("/vlk-cgi/security.cgi?msubmenu=users&action=update&Index=0&UserID=admin")
                              + (c.encrypted ? "&IsPasswordEncrypted=True" : "&Password=N3w%26pass%3Dword%21"));
                if (!c.encrypted) {
                    EXPECT_EQ(update["bodyLength"].toInt(), 0);
                }
                // This is the password as the emulator itself got it out of the update, by undoing
                // the cipher or the URL escaping. Comparing it with the original shows that a
                // device can read what was sent.
                const auto recovered = update["passwordUpdate"].toObject();
                EXPECT_EQ(recovered["encrypted"].toBool(), c.encrypted);
                EXPECT_EQ(recovered["password"].toString().toStdString(), password);
            }
            rig.impl->Release();
        }
        const std::string lines = log.text();
        // Without this check the searches below would also pass when nothing had been logged at
        // all.
        EXPECT_FALSE(lines.empty());
        // Escaping leaves letters and digits alone, so "N3w" finds the password in its raw and in
        // its escaped form. The next search catches an escaped tail left behind when only the
        // start was cut out.
        EXPECT_EQ(lines.find("N3w"), std::string::npos) << "a log line holds the password";
        EXPECT_EQ(lines.find("word%21"), std::string::npos);
    }
}

TEST(PasswordChange, DisconnectedDeviceEndsTheChainUnsent)
{
    ImplEmulator emulator(KeyArgs("key"));
    ClientRig rig;
    ConnectAll(rig, emulator, false);
    EXPECT_EQ(Code(Await([&](auto h) { rig.impl->DeviceChangeUserPassword(NewPassword("pw"), h); })), 5);
    // The unfiltered list is used here, so even a request that never got past the challenge would
    // fail the test.
    EXPECT_TRUE(emulator.requestsTo("/vlk-cgi/").empty());
}

namespace {

// A connected client and its emulator for the configuration tests. Members are destroyed in
// reverse order: the client first, then the emulator, and last the folder that holds the backup
// files.
struct ConfigRig {
    explicit ConfigRig(const std::string& rsaMode, bool keyEncrypted)
        : emulator(KeyArgs(rsaMode))
    {
        ConnectAll(rig, emulator);
        // Done after ConnectAll, so these values stand whatever connecting stored. One flag drives
        // both attributes, which is why a test cannot mix an encrypted backup key with a plain
        // restore key in one rig.
        rig.onStrand([&] {
            rig.impl->attributes().configBackupKeyEncrypted = keyEncrypted;
            rig.impl->attributes().configRestoreKeyEncrypted = keyEncrypted;
        });
    }
    // Gives the whole answer, for tests that also look at filePath and fileNameChanged. An answer
    // of another type records a failure and yields null, so callers must check before using it.
    std::shared_ptr<DeviceConfigBackupResponse> backupAnswer(const std::string& password, const std::string& path)
    {
        auto request = std::make_shared<DeviceConfigBackupRequest>();
        request->password = password;
        request->filePath = path;
        auto answer = Await([&](auto h) { rig.impl->DeviceConfigBackup(request, h); });
        auto backup = std::dynamic_pointer_cast<DeviceConfigBackupResponse>(answer);
        EXPECT_TRUE(backup) << "answered without a DeviceConfigBackupResponse";
        return backup;
    }
    int backup(const std::string& password, const std::string& path)
    {
        auto answer = backupAnswer(password, path);
        // No test expects -1, so a wrong answer type also fails the caller's comparison instead of
        // crashing on a null pointer.
        return answer ? Code(answer) : -1;
    }
    int restore(const std::string& password, const std::string& path, bool exclude = true)
    {
        auto request = std::make_shared<DeviceConfigRestoreRequest>();
        request->password = password;
        request->filePath = path;
        request->excludeNetworkSettings = exclude;
        return Code(Await([&](auto h) { rig.impl->DeviceConfigRestore(request, h); }));
    }
    TempDir dir;
    ImplEmulator emulator;
    ClientRig rig;
};

} // namespace

TEST(ConfigBackup, WritesTheFileTheDeviceServed)
{
    const struct {
        std::string password;
        bool keyEncrypted;
        // The number of key fetches also tells how the password travelled: 1 means encrypted with
        // the device's key, 0 means plain or no password. The backupKeyEncrypted check below
        // relies on this.
        std::size_t rsaRequests;
        const char* method;
        const char* target;
    } cases[] = {
        {"", true, 0, "GET", "/vlk-cgi/system.cgi?msubmenu=configbackup&action=control"},
        {"B4ck&up", true, 1, "POST",
         "/vlk-cgi/system.cgi?msubmenu=configbackup&action=control&IsEncryptionKeyEncrypted=True"},
        // The device takes the password unencrypted: no key is fetched.
        {"B4ck&up", false, 0, "POST",
         "/vlk-cgi/system.cgi?msubmenu=configbackup&action=control&IsEncryptionKeyEncrypted=True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password + (c.keyEncrypted ? " encrypted" : " plain"));
        LogCapture log;
        ConfigRig r("key", c.keyEncrypted);
        // Every character but NUL can be in a file name: the name is kept.
        const std::string path = r.dir.file("Lobby:Recorder?.bin");
        const auto answer = r.backupAnswer(c.password, path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(Code(answer), 0);
        EXPECT_EQ(answer->filePath, path);
        EXPECT_FALSE(answer->fileNameChanged);
        EXPECT_EQ(Targets(r.emulator, "/vlk-cgi/security.cgi?msubmenu=rsa").size(), c.rsaRequests);
        const auto backups = Answered(r.emulator, "/vlk-cgi/system.cgi?msubmenu=configbackup");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(backups[0]["method"].toString(), c.method);
        // Both password rows expect the same target, so the URL does not tell encrypted from
        // plain; only backupKeyEncrypted does.
        EXPECT_EQ(backups[0]["target"].toString().toStdString(), c.target);
        EXPECT_EQ(backups[0]["backupKey"].toString().toStdString(), c.password);
        EXPECT_EQ(backups[0]["backupKeyEncrypted"].toBool(), c.rsaRequests == 1);
        const std::string written = ReadFile(path);
        // The emulator reports the hash of what it served, so a match means the file was written
        // complete and unaltered. Two empty contents would match as well, hence the check that
        // follows.
        EXPECT_EQ(Sha256Hex(written), backups[0]["servedSha256"].toString().toStdString());
        EXPECT_FALSE(written.empty());
        r.rig.impl->Release();
        // Searching for an empty string always succeeds at position 0, so a row without a password
        // would fail here for no reason.
        if (!c.password.empty()) {
            const std::string lines = log.text();
            const auto at = lines.find(c.password);
            // The message starts at the beginning of the line that holds the match. If the match
            // is in the first line, rfind returns npos, and npos + 1 wraps round to 0, the start
            // of the text.
            EXPECT_EQ(at, std::string::npos)
                << "a log line holds the password: " << lines.substr(lines.rfind('\n', at) + 1, 200);
        }
    }
}

TEST(ConfigBackup, NameWithNulBytesLosesThemAndTheAnswerSaysSo)
{
    ConfigRig r("key", false);
    using namespace std::string_literals;
    // The s suffix keeps all ten characters, the NUL included. As a plain C string the name would
    // end after "lobby", and the test would never pass a NUL on.
    const auto answer = r.backupAnswer("", r.dir.file("lobby\0.bin"s));
    ASSERT_TRUE(answer);
    EXPECT_EQ(Code(answer), 0);
    EXPECT_TRUE(answer->fileNameChanged);
    EXPECT_EQ(answer->filePath, r.dir.file("lobby.bin"));
    EXPECT_FALSE(ReadFile(r.dir.file("lobby.bin")).empty());
}

TEST(ConfigBackup, ReplyWithoutABackupFileIsAFailureAndLeavesTheOlderFile)
{
    // A reply that is neither the backup (octet-stream) nor a failure reply.
    ConfigRig r("key", false);
    const std::string path = r.dir.file("backup.bin");
    // An older file is put there first, so the test also notices a backup that empties or removes
    // its destination before it knows the reply is good.
    WriteFile(path, "older backup");
    for (const char* body : {"OK\r\n", "", "{\"Response\": \"Success\"}"}) {
        SCOPED_TRACE(body);
        const QJsonObject fault{{"body", QString(body)}};
        // The emulator names a view by its CGI and its msubmenu, here system.cgi with
        // configbackup, and sends the given body in place of the backup.
        const QJsonObject faults{{"views", QJsonObject{{"system.configbackup", fault}}}};
        r.emulator.setFaults(QJsonDocument(faults).toJson(QJsonDocument::Compact).toStdString());
        const auto answer = r.backupAnswer("", path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(Code(answer), 22);
        EXPECT_EQ(answer->filePath, path);
        EXPECT_EQ(ReadFile(path), "older backup");
    }
}

TEST(ConfigBackup, FailedEncryptionStopsAndWritesNothing)
{
    // None of these modes gives a key that can be used. With keyEncrypted set there is no falling
    // back to a plain password, so both directions end with code 6.
    for (const char* mode : {"none", "fail", "spki"}) {
        SCOPED_TRACE(mode);
        ConfigRig r(mode, true);
        const std::string path = r.dir.file("backup.bin");
        EXPECT_EQ(r.backup("secret", path), 6);
        // Checked before the restore below, which may ask for the key on its own account.
        EXPECT_EQ(Targets(r.emulator, "/vlk-cgi/security.cgi?msubmenu=rsa").size(), 1u);
        EXPECT_TRUE(r.emulator.requestsTo("/vlk-cgi/system.cgi").empty());
        EXPECT_FALSE(FileExists(path));

        // The restore needs a file that exists; otherwise it would be refused for the missing file
        // and not for the failed encryption.
        WriteFile(path, "a backup to restore");
        EXPECT_EQ(r.restore("secret", path), 6);
        EXPECT_TRUE(r.emulator.requestsTo("/vlk-cgi/system.cgi").empty());
    }
}

TEST(ConfigBackup, PathsLeavingTheFolderAreRefusedUnsent)
{
    ConfigRig r("key", false);
    EXPECT_EQ(r.backup("", r.dir.file("../escaped.bin")), 2);
    EXPECT_EQ(r.restore("", r.dir.file("../escaped.bin")), 2);
    // Covers everything since the emulator started, so connecting the rig must not send a request
    // under this path either.
    EXPECT_TRUE(r.emulator.requestsTo("/vlk-cgi/").empty());
}

TEST(ConfigRestore, UploadsTheFile)
{
    const struct {
        std::string password;
        bool keyEncrypted;
        bool exclude;
        // The whole target is compared, so the order of the parameters counts: ExcludeSettings
        // comes before IsDecryptionKeyEncrypted. The latter appears whenever there is a password,
        // whichever way it travels.
        const char* target;
    } cases[] = {
        {"", true, true, "/vlk-cgi/system.cgi?msubmenu=configrestore&action=control&ExcludeSettings=Network"},
        {"", false, false, "/vlk-cgi/system.cgi?msubmenu=configrestore&action=control"},
        {"R3st&ore", true, true,
         "/vlk-cgi/system.cgi?msubmenu=configrestore&action=control&ExcludeSettings=Network"
         "&IsDecryptionKeyEncrypted=True"},
        {"R3st&ore", false, false, "/vlk-cgi/system.cgi?msubmenu=configrestore&action=control"
                                   "&IsDecryptionKeyEncrypted=True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password + (c.keyEncrypted ? " encrypted" : " plain"));
        ConfigRig r("key", c.keyEncrypted);
        // A backup taken from the device is what goes back.
        const std::string path = r.dir.file("config.bin");
        // A failed backup would leave no file to restore, so the row stops here.
        ASSERT_EQ(r.backup("", path), 0);
        EXPECT_EQ(r.restore(c.password, path, c.exclude), 0);
        const auto restores = Answered(r.emulator, "/vlk-cgi/system.cgi?msubmenu=configrestore");
        ASSERT_EQ(restores.size(), 1u);
        EXPECT_EQ(restores[0]["target"].toString().toStdString(), c.target);
        EXPECT_EQ(restores[0]["restoreFileSha256"].toString().toStdString(), Sha256Hex(ReadFile(path)));
        if (!c.password.empty()) {
            EXPECT_EQ(restores[0]["restoreKey"].toString().toStdString(), c.password);
            EXPECT_EQ(restores[0]["restoreKeyEncrypted"].toBool(), c.keyEncrypted);
        }
        r.rig.impl->Release();
    }
}

TEST(ConfigBackup, DeviceFailureWritesNothing)
{
    ConfigRig r("key", false);
    // The reply is a failure text from the device in place of a backup: code 27 comes back and no
    // file is created.
    r.emulator.setFaults(R"({"views": {"system.configbackup": {"body": "NG\r\nError Code : 702\r\nError Details\r\nSetup menu in use\r\n"}}})");
    const std::string path = r.dir.file("backup.bin");
    EXPECT_EQ(r.backup("", path), 27);
    EXPECT_FALSE(FileExists(path));
    // The client keeps the password it connected with, which the device no longer accepts, so this
    // backup ends with code 4.
    r.emulator.setFaults(R"({"password": "changed on the device"})");
    EXPECT_EQ(r.backup("", path), 4);
    EXPECT_FALSE(FileExists(path));
}

// What the backup leaves is the user's alone, and whatever held its name
// (an older backup, a link to another file) is replaced, never written
// through.
TEST(ConfigBackup, TheFileIsOwnerOnlyAndNeverWrittenThroughALink)
{
    ConfigRig r("key", false);
    const std::string elsewhere = r.dir.file("elsewhere.txt");
    WriteFile(elsewhere, "not a backup");
    const std::string linked = r.dir.file("linked.bin");
    ASSERT_EQ(::symlink(elsewhere.c_str(), linked.c_str()), 0);
    const std::string older = r.dir.file("older.bin");
    WriteFile(older, "older backup");
    // Three starting points for the same backup: no file yet, a link to another file, and an older
    // regular file.
    for (const std::string& path : {r.dir.file("new.bin"), linked, older}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(r.backup("", path), 0);
        struct stat info {};
        // Must be lstat: stat would follow a link that was left in place and report the regular
        // file behind it, hiding the very case this test is for.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // The mask drops the file type and keeps the permission bits: a mode of 0100600 gives
        // 0600.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(ReadFile(path).rfind("CONFIG-BACKUP:", 0), 0u);
    }
    EXPECT_EQ(ReadFile(elsewhere), "not a backup");
}

// A restore answers whatever file it is given; one that is no device backup
// (larger than any reply a device gives, a folder, a pipe, nothing) is
// refused before anything is read or sent.
TEST(ConfigRestore, WhatIsNoBackupIsRefusedAndAnswered)
{
    ConfigRig r("key", false);
    const std::string large = r.dir.file("large.bin");
    WriteFile(large, "");
    // Extends the empty file to one byte over the limit without writing that much data. Together
    // with the largest file below, this pins the boundary: bodyLimit passes, bodyLimit + 1 does
    // not.
    ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(HttpSessionSettings{}.bodyLimit) + 1), 0);
    const std::string folder = r.dir.file("folder.bin");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string pipe = r.dir.file("pipe.bin");
    // An ordinary open of a pipe for reading blocks until someone opens it for writing, and nobody
    // does here, so the type has to be known before opening.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {large, folder, pipe, r.dir.file("missing.bin")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(r.restore("", path), static_cast<int>(ErrorCode::InCompatibleFile));
    }
    EXPECT_TRUE(r.emulator.requestsTo("/vlk-cgi/system.cgi").empty());
    // A backup of the largest size a reply can have still goes.
    const std::string largest = r.dir.file("largest.bin");
    // The content is just the letter c repeated, so the client is expected to judge a file by its
    // kind and size and leave the content to the device.
    WriteFile(largest, std::string(HttpSessionSettings{}.bodyLimit, 'c'));
    EXPECT_EQ(r.restore("", largest), 0);
}
