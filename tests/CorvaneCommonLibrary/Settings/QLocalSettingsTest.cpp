/*
 * Runs QLocalSettings against real INI files in a temporary folder and checks defaults, key names,
 * password encryption, file permissions, damage handling and the autostart entry. A test usually
 * prepares the file by copying a fixture, writing raw bytes or saving through one object, then
 * opens a second object on the same path to see what reached the disk. Building an object and
 * loading it are separate steps: make() does the first, loaded() does both. One test starts this
 * same executable again as a child process, because its check needs a different sanitizer option.
 */
#include "Settings/QLocalSettings.h"

#include "Crypto/AesCipher.h"
#include "Locale/LanguageTable.h"
#include "../Support/ScopedEnv.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

#include <memory>

using Corvane::AesCipher;
using Corvane::QLocalSettings;
using CorvaneTest::ScopedEnv;

namespace {

// The fixture writes this id to its machine-id file, and the save test hands the same text to
// AesCipher as the key, so both uses must stay equal for the decryption checks to hold.
constexpr const char* MachineId = "4c1f7d2e9a0b4e6f8d3c2b1a0f9e8d7c";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Keeps only the nine permission bits, so 0600 means read and write for the owner and nothing for
// group or others. The -1 for a failed stat equals no real mode, so a missing file fails the
// comparison.
int FileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 0777);
}

// Gives an empty array both for a file that cannot be opened and for an empty one; a caller that
// must tell them apart also needs QFile::exists.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own home (for the autostart folder), shared data
// folder and machine-id file.
class QLocalSettingsTest : public ::testing::Test
{
protected:
    QLocalSettingsTest()
        : m_home("HOME", Q(m_dir.file("home")).toUtf8())
        , m_public("public", Q(m_dir.file("public")).toUtf8())
    {
        QDir().mkpath(Q(m_dir.file("home")));
        // The newline is not part of the key: the save test decrypts with MachineId alone, so the
        // settings have to drop it when they read this file.
        CorvaneTest::WriteFile(m_dir.file("machine-id"), std::string(MachineId) + "\n");
    }

    QString settingsPath() const { return Q(m_dir.file("data/viewer_settings.ini")); }
    QString machineIdPath() const { return Q(m_dir.file("machine-id")); }
    QString autostartEntry() const { return Q(m_dir.file("home/.config/autostart/CorvaneViewer.desktop")); }

    // Builds the object without loading. An empty argument selects the fixture's machine-id file,
    // so a test that wants a machine without an id passes the path of a missing or blank file
    // instead. The parameter hides the method of the same name, hence the this-> below.
    std::unique_ptr<QLocalSettings> make(const QString& machineIdPath = {}) const
    {
        return std::make_unique<QLocalSettings>(settingsPath(), QSettings::IniFormat, nullptr,
                                                machineIdPath.isEmpty() ? this->machineIdPath() : machineIdPath);
    }

    // Puts the named fixture in place and loads it. QFile::copy does not overwrite, so a fixture
    // takes effect only while no settings file exists yet. Without a name the file on disk is read
    // as it stands, which is how tests reload what they saved.
    std::unique_ptr<QLocalSettings> loaded(const char* fixture = nullptr) const
    {
        if (fixture) {
            QDir().mkpath(QFileInfo(settingsPath()).path());
            QFile::copy(Q(CorvaneTest::DataPath(std::string("settings/") + fixture)), settingsPath());
            // QFile::copy carries over the permissions of its source, so a read-only fixture would
            // leave a copy that a later save could not write.
            QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        auto settings = make();
        settings->loadSetting();
        return settings;
    }

    // Reads a key through a separate QSettings, past the fields QLocalSettings holds in memory. A
    // missing key gives an invalid QVariant, which converts to an empty string or byte array.
    QVariant stored(const char* key) const { return QSettings(settingsPath(), QSettings::IniFormat).value(key); }

    // Must stay declared before the two ScopedEnv members: members are initialised in declaration
    // order, and both take their value from m_dir.file().
    CorvaneTest::TempDir m_dir;
    ScopedEnv m_home;
    ScopedEnv m_public;
};

TEST_F(QLocalSettingsTest, FreshComputerGivesDefaultsAndLoadWritesNothing)
{
    // No settings file exists at this point, so the getters have to fall back to defaults; the
    // recording path follows the public variable that the fixture set.
    const auto settings = loaded();
    EXPECT_EQ(settings->language(), "English-USA");
    EXPECT_EQ(settings->localRecordingPath(), Q(m_dir.file("public")) + "/Videos");
    EXPECT_EQ(settings->liveBufferLength(), 100);
    EXPECT_EQ(settings->liveVideoLossTimeout(), 10000);
    EXPECT_TRUE(settings->useHwDecoding());
    EXPECT_EQ(settings->nvidiaCuvid(), 16);
    EXPECT_EQ(settings->z4SipDaemonPort(), 17987);
    // A list with one empty string, not an empty list; the comparison tells the two apart.
    EXPECT_EQ(settings->eventNotifications(), QStringList{QString()});
    EXPECT_EQ(settings->eventTestDeviceId(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(settings->updateServerURL().startsWith("https://"));
    EXPECT_TRUE(settings->updateServerURL().endsWith("/Software/CorvaneViewer/"));
    EXPECT_TRUE(settings->deviceUpdateServerURL().endsWith("/FW/"));
    EXPECT_FALSE(settings->containCollectingAgreed());
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(QLocalSettingsTest, FileAndRecordingFolderFollowThePublicVariable)
{
    {
        // Overrides the fixture's value inside this block. The backslashes of the variable have to
        // come out as forward slashes in both paths.
        ScopedEnv shared("public", "C:\\Users\\Public");
        EXPECT_EQ(QLocalSettings::DefaultFilePath(), "C:/Users/Public/Documents/CorvaneTests/viewer_settings.ini");
        EXPECT_EQ(QLocalSettings::DefaultRecordingFolder(), "C:/Users/Public/Videos");
    }
    // An unset and an empty variable must behave alike and select Qt's standard folders. The cast
    // is needed because the loop's list must have one element type, which cannot be deduced from
    // nullptr and a string literal.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv shared("public", value);
        EXPECT_EQ(QLocalSettings::DefaultFilePath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/viewer_settings.ini");
        // In the fallback, recordings go straight into the documents folder, without the Videos
        // part that is added to the public folder.
        EXPECT_EQ(QLocalSettings::DefaultRecordingFolder(),
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }
}

TEST_F(QLocalSettingsTest, OldFileLoadsAndAsksForConsent)
{
    // Several expected values differ from the defaults, such as a buffer length of 300 instead of
    // 100 and hardware decoding off instead of on, so they can only come from the file.
    const auto settings = loaded("old_without_collecting.ini");
    EXPECT_EQ(settings->id(), "operator1");
    EXPECT_TRUE(settings->savePassword());
    EXPECT_TRUE(settings->licenseAgreed());
    EXPECT_EQ(settings->language(), "German");
    EXPECT_EQ(settings->localRecordingPath(), QString::fromUtf8("/home/op/Videos/Caf\xc3\xa9 Aufnahmen"));
    EXPECT_EQ(settings->localRecordingTime(), 10);
    EXPECT_EQ(settings->localRecordingFormat(), 1);
    EXPECT_EQ(settings->liveBufferLength(), 300);
    EXPECT_FALSE(settings->useHwDecoding());
    EXPECT_EQ(settings->intelQuickSync(), 4);
    EXPECT_FALSE(settings->displayOsd());
    EXPECT_TRUE(settings->sortByChannelNumber());
    EXPECT_EQ(settings->maxLayoutVideoItems(), 36);
    EXPECT_EQ(settings->autoRegisterId(), "installer");
    EXPECT_EQ(settings->eventNotifications(), (QStringList{"MotionDetection", "VideoLoss"}));
    EXPECT_FALSE(settings->eventNotificationShowAll());
    EXPECT_TRUE(settings->systemNotificationShowAll());
    QVariantList shortcuts;
    settings->loadShortcutUse(shortcuts);
    EXPECT_EQ(shortcuts, (QVariantList{"0", "4", "14"}));

    // The question was never answered; a refusal counts as an answer.
    EXPECT_FALSE(settings->containCollectingAgreed());
    // No saveSetting follows: this setter writes the file by itself, as
    // EveryWriteLeavesTheFileOwnerOnly also relies on.
    settings->setCollectingAgreed(false);
    EXPECT_TRUE(settings->containCollectingAgreed());
    EXPECT_FALSE(make()->collectingAgreed());
}

TEST_F(QLocalSettingsTest, EnglishReadsAsEnglishUsaAndPlainTextPathIsAccepted)
{
    const auto settings = loaded("english.ini");
    EXPECT_EQ(settings->language(), "English-USA");
    // A save stores this path in the @ByteArray form, as the save test checks in the raw file, so
    // the reader has to accept both that form and plain text.
    EXPECT_EQ(settings->localRecordingPath(), "/srv/recordings");
}

TEST_F(QLocalSettingsTest, SaveWritesTheKeysWithPasswordsEncryptedOwnerOnly)
{
    const QString loginPassword = "d1g3st-0f-the-l0gin-password";
    // The literal is split because a hex escape takes in all the hex digits that follow it:
    // joined, the c and e of "ce" would be read as part of \xaf.
    const QString devicePassword = QString::fromUtf8("Dev\xc3\xaf" "ce-Secret!");
    {
        const auto settings = loaded();
        settings->setId("admin");
        settings->setPassword(loginPassword);
        // Without this flag the login password would not be written at all; see
        // OnlyADigestIsRemembered.
        settings->setHashPassword(true);
        settings->setSavePassword(true);
        settings->setAutoLogin(true);
        settings->setLocalRecordingPath(QString::fromUtf8("/rec/\xc3\xa9t\xc3\xa9"));
        settings->setAutoRegister(true);
        settings->setAutoRegisterId("installer");
        settings->setAutoRegisterPassword(devicePassword);
        settings->setEventNotifications({});
        settings->setLicenseAgreed();
        settings->saveSetting();
    }

    QSettings file(settingsPath(), QSettings::IniFormat);
    // Each beginGroup needs its endGroup, or the next call would look for its group inside the
    // previous one. The expected lists below are in alphabetical order, so a new key has to be
    // inserted at its place and not appended.
    const auto keys = [&file](const char* group) {
        file.beginGroup(group);
        QStringList keys = file.childKeys();
        file.endGroup();
        return keys.join(',').toStdString();
    };
    // setCollectingAgreed was not called, and none of the five lists has a key for it. That
    // absence is what lets containCollectingAgreed report an open question.
    EXPECT_EQ(keys("Login"), "AutoLogin,HashPassword,ID,LicenseAgreed,Password,SavePassword,StatisticsTest");
    EXPECT_EQ(keys("Main"),
              "AutoStart,DpiPassThrough,EnableBookmark,EnableFisheye,EnableSearch,EnableThumbnail,"
              "ExtraTrustedCaFile,IntelQuickSync,"
              "Language,LiveBufferLength,LiveSnapShotDuration,LiveVideoLossTimeout,LocalRecordingFormat,"
              "LocalRecordingPath,LocalRecordingTime,MaxAutoHighProfileCount,MaxLayoutVideoItems,MaxLayoutWebItems,"
              "MediaReconnectPeriod,NVidiaCuvid,PlayVideoLossTimeout,SortByChannelNumber,UseController,"
              "UseHardwareDecoding,UseOpenGLES,VideoToolbox,Z4SipDaemonPort");
    EXPECT_EQ(keys("Device"), "AutoRegister,AutoRegisterId,AutoRegisterPassword");
    EXPECT_EQ(keys("Event"), "EventNotificationShowAll,EventNotifications,EventTestCameraId,EventTestDeviceId,"
                             "EventTestVisible,MaxEventCount,SystemNotificationShowAll");
    EXPECT_EQ(keys("Update"),
              "CheckUpdateServerInterval,DeviceUpdateServerURL,UpdateServerInfoFile,UpdateServerURL,UseUpdateCheck");

    // The passwords are the cipher text keyed by the machine's id, never the
    // clear text.
    const QByteArray raw = ReadAll(settingsPath());
    EXPECT_FALSE(raw.contains(loginPassword.toUtf8()));
    EXPECT_FALSE(raw.contains(devicePassword.toUtf8()));
    // The path is stored as UTF-8 bytes in Qt's @ByteArray form, so each accented letter shows up
    // in the file as the two escapes \xc3\xa9.
    EXPECT_TRUE(raw.contains("LocalRecordingPath=@ByteArray(/rec/\\xc3\\xa9t\\xc3\\xa9)"));
    AesCipher cipher;
    // SetKey returns 0 on success. A failure stops the test here, since the decryption checks mean
    // nothing without the key.
    ASSERT_EQ(cipher.SetKey(MachineId), 0);
    EXPECT_EQ(cipher.Decrypt(file.value("Login/Password").toByteArray()), loginPassword);
    EXPECT_EQ(cipher.Decrypt(file.value("Device/AutoRegisterPassword").toByteArray()), devicePassword);
    EXPECT_EQ(FileMode(settingsPath()), 0600);

    const auto reloaded = loaded();
    EXPECT_EQ(reloaded->password(), loginPassword);
    EXPECT_TRUE(reloaded->hashPassword());
    EXPECT_EQ(reloaded->autoRegisterPassword(), devicePassword);
    EXPECT_EQ(reloaded->localRecordingPath(), QString::fromUtf8("/rec/\xc3\xa9t\xc3\xa9"));
    // Set to an empty list above, yet read back as one empty string, the same value a fresh
    // computer gives. A caller therefore cannot use isEmpty() to find out that no event is chosen.
    EXPECT_EQ(reloaded->eventNotifications(), QStringList{QString()});
    EXPECT_TRUE(reloaded->licenseAgreed());
}

TEST_F(QLocalSettingsTest, OnlyADigestIsRemembered)
{
    struct Case
    {
        const char* password;
        bool hash;
        // Whether the file is expected to hold the password, with HashPassword as true. In the
        // third case the flag is set but the password is empty, so the file must say false.
        bool stored;
    };
    // A typed password (a directory account's) is never written; a digest is.
    const Case cases[] = {{"digest", true, true}, {"typed-ldap-password", false, false}, {"", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        const auto settings = make();
        settings->setPassword(c.password);
        settings->setHashPassword(c.hash);
        // The cases share one file. The second save therefore also has to remove the digest that
        // the first one wrote.
        settings->saveSetting();
        EXPECT_EQ(stored("Login/HashPassword").toString(), c.stored ? "true" : "false");
        EXPECT_EQ(stored("Login/Password").toByteArray().isEmpty(), !c.stored);
        EXPECT_FALSE(ReadAll(settingsPath()).contains("typed-ldap-password"));
        EXPECT_EQ(loaded()->password(), c.stored ? c.password : "");
    }
}

TEST_F(QLocalSettingsTest, AutoRegisterPasswordSurvivesWhileAutoRegisterIsOff)
{
    {
        const auto settings = make();
        settings->setAutoRegister(true);
        settings->setAutoRegisterPassword("device-pw");
        settings->saveSetting();
    }
    // Kept to compare byte for byte later, which shows whether a save carried the stored text over
    // unchanged.
    const QByteArray cipher = stored("Device/AutoRegisterPassword").toByteArray();
    ASSERT_FALSE(cipher.isEmpty());
    // Switches the setting off behind the back of QLocalSettings. The temporary writes its change
    // out when it is destroyed at the end of this statement, before loaded() reads the file.
    QSettings(settingsPath(), QSettings::IniFormat).setValue("Device/AutoRegister", false);

    const auto settings = loaded();
    // While auto register is off the getter shows no password. The save below must still leave the
    // stored cipher text alone instead of replacing it with that empty value.
    EXPECT_EQ(settings->autoRegisterPassword(), "");
    settings->saveSetting();
    EXPECT_EQ(stored("Device/AutoRegisterPassword").toByteArray(), cipher);

    settings->setAutoRegister(true);
    settings->saveSetting();
    EXPECT_EQ(loaded()->autoRegisterPassword(), "device-pw");

    // Clearing it on purpose does clear it.
    settings->setAutoRegisterPassword({});
    settings->saveSetting();
    EXPECT_TRUE(stored("Device/AutoRegisterPassword").toByteArray().isEmpty());
}

TEST_F(QLocalSettingsTest, EveryWriteLeavesTheFileOwnerOnly)
{
    // Each entry is one call that writes the file without help from another. A new method that
    // writes belongs here, or its effect on the permissions goes unchecked.
    const std::vector<std::function<void(QLocalSettings&)>> writes = {
        [](QLocalSettings& s) { s.saveSetting(); },
        [](QLocalSettings& s) { s.setCollectingAgreed(true); },
        [](QLocalSettings& s) { s.setLicenseAgreed(); },
        [](QLocalSettings& s) { s.saveShortcutUse({1, 2}); },
        [](QLocalSettings& s) { s.saveWindowScreen("admin", {"DP-1:0:0:1920:1080"}); },
        [](QLocalSettings& s) { s.saveWindowLayout("admin", {{"a"}}); },
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        // With the file gone, the first write has to create it with mode 0600; the second write
        // further down meets a file with mode 0644 and has to narrow it.
        QFile::remove(settingsPath());
        // The temporary object lives until the end of this statement, so the mode is read after
        // its destructor has run and covers anything written out there.
        writes[i](*make());
        EXPECT_EQ(FileMode(settingsPath()), 0600);
        // An existing file readable by others is tightened.
        QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        writes[i](*make());
        EXPECT_EQ(FileMode(settingsPath()), 0600);
    }
}

TEST_F(QLocalSettingsTest, MachineWithoutIdKeepsARandomKeyBesideTheSettings)
{
    const QString keyPath = Q(m_dir.file("data/viewer_settings.key"));
    // A file holding only a newline counts as having no id, just like a missing file.
    CorvaneTest::WriteFile(m_dir.file("empty-machine-id"), "\n");
    for (const std::string& idFile : {m_dir.file("missing-machine-id"), m_dir.file("empty-machine-id")}) {
        SCOPED_TRACE(idFile);
        // Both files go, so that each round has to create its own key. Otherwise the second round
        // could pass with the key left by the first.
        QFile::remove(keyPath);
        QFile::remove(settingsPath());
        {
            const auto settings = make(Q(idFile));
            settings->setPassword("digest");
            settings->setHashPassword(true);
            settings->saveSetting();
        }
        ASSERT_TRUE(QFile::exists(keyPath));
        EXPECT_EQ(FileMode(keyPath), 0600);
        // The content is random, so only its length can be checked: 64 characters once surrounding
        // white space is trimmed.
        EXPECT_EQ(ReadAll(keyPath).trimmed().size(), 64);
        // A random key cannot be worked out again, so this second object can decrypt the password
        // only by finding the key file the first one left.
        const auto again = make(Q(idFile));
        again->loadSetting();
        EXPECT_EQ(again->password(), "digest");
        // The same file read with the machine's id does not give it away.
        EXPECT_EQ(loaded()->password(), "");
    }

    // A machine with an id needs no key file.
    QFile::remove(keyPath);
    // A digest is saved here so that there is something to encrypt; a save without a password
    // would say little about the key file.
    const auto settings = make();
    settings->setPassword("digest");
    settings->setHashPassword(true);
    settings->saveSetting();
    EXPECT_FALSE(QFile::exists(keyPath));
}

TEST_F(QLocalSettingsTest, ResetKeepsAgreementsShortcutsAndWindowState)
{
    QList<QStringList> layouts;
    {
        const auto settings = loaded("window_groups.ini");
        settings->loadWindowLayout("admin", layouts);
        // Guards the comparison at the end of the test, which would also hold for two empty lists.
        ASSERT_FALSE(layouts.isEmpty());
    }
    // Set directly in the file before the next load, so that the object has the value in memory
    // when it saves and resets.
    QSettings(settingsPath(), QSettings::IniFormat).setValue("Login/StatisticsTest", true);
    const auto settings = loaded();
    settings->setLicenseAgreed();
    settings->setCollectingAgreed(true);
    settings->saveShortcutUse({3, 1});
    settings->setLoginId("admin");
    settings->setId("admin");
    settings->setPassword("digest");
    settings->setHashPassword(true);
    settings->setAutoLogin(true);
    settings->setLiveBufferLength(0);
    settings->setLanguage("Korean");
    settings->setLocalRecordingPath("/elsewhere");
    settings->saveSetting();

    settings->reset();
    EXPECT_TRUE(settings->licenseAgreed());
    EXPECT_TRUE(settings->collectingAgreed());
    EXPECT_TRUE(settings->statisticsTest());
    // loginId and id were both set to admin. reset() keeps the first and clears the second, so the
    // two must not be treated as one value.
    EXPECT_EQ(settings->loginId(), "admin");
    EXPECT_EQ(settings->id(), "");
    EXPECT_EQ(settings->password(), "");
    EXPECT_FALSE(settings->autoLogin());
    EXPECT_EQ(settings->liveBufferLength(), 100);
    EXPECT_EQ(settings->language(), Corvane::LanguageTable::SystemLanguageName());
    EXPECT_EQ(settings->localRecordingPath(), QLocalSettings::DefaultRecordingFolder());

    // No saveSetting comes after reset(), so finding the defaults in a second object shows that
    // reset() writes the file itself.
    const auto reloaded = loaded();
    EXPECT_TRUE(reloaded->licenseAgreed());
    EXPECT_TRUE(reloaded->collectingAgreed());
    EXPECT_TRUE(reloaded->statisticsTest());
    EXPECT_EQ(reloaded->liveBufferLength(), 100);
    EXPECT_EQ(stored("Login/Password").toString(), "");
    QVariantList shortcuts;
    reloaded->loadShortcutUse(shortcuts);
    // Saved as the numbers 3 and 1, read back as strings, and in the saved order rather than
    // sorted.
    EXPECT_EQ(shortcuts, (QVariantList{"3", "1"}));
    QList<QStringList> after;
    reloaded->loadWindowLayout("admin", after);
    EXPECT_EQ(after, layouts);
}

TEST_F(QLocalSettingsTest, WindowGroupsAreReadPerUserAndRoundTrip)
{
    const auto settings = loaded("window_groups.ini");
    QList<QStringList> lists;
    settings->loadWindowLayout("admin", lists);
    EXPECT_EQ(lists, (QList<QStringList>{{"8d5e1c2a-layout-one", "c41f-layout-two"}, {"e07b-layout-three"}}));
    // Recorded under the type's registered alias.
    settings->loadWindowLayout("operator", lists);
    EXPECT_EQ(lists, (QList<QStringList>{{"b2-layout"}}));
    settings->loadWindowPanelFlipList("admin", lists);
    EXPECT_EQ(lists, (QList<QStringList>{{"true", "false", "true"}, {"false", "false", "false"}}));
    // lists still holds the flip values of the previous call. For a user without an entry the load
    // has to empty it, not leave it untouched.
    settings->loadWindowLayout("nobody", lists);
    EXPECT_TRUE(lists.isEmpty());

    QStringList list;
    settings->loadWindowScreen("admin", list);
    EXPECT_EQ(list, (QStringList{"DP-1:0:0:1920:1080", "HDMI-1:1920:0:2560:1440"}));
    settings->loadWindowWindowPosition("admin", list);
    EXPECT_EQ(list, (QStringList{"10:20:0:1280:720", "1930:10:3:1600:900"}));
    settings->loadWindowTimelineHeight("admin", list);
    EXPECT_EQ(list, (QStringList{"180.5", "120"}));
    settings->loadWindowDisplayOsd("operator", list);
    EXPECT_EQ(list, QStringList{"false"});
    // Same rule for the flat lists: the "false" from the call before must be gone when the user
    // has no entry.
    settings->loadWindowIsLinkedMode("admin", list);
    EXPECT_TRUE(list.isEmpty());

    // Covers what an INI list can easily lose: a comma inside an item, an empty item, an empty
    // inner list and non-ASCII text. The user name contains a space, so it has to survive as well.
    const QList<QStringList> layouts = {{"x, with comma", ""}, {}, {QString::fromUtf8("\xed\x95\x9c")}};
    settings->saveWindowLayout("new user", layouts);
    settings->saveWindowViewerModes("new user", {"1"});
    settings->saveWindowIsThumbnailMode("new user", {"true", "false"});
    // make() does not call loadSetting, so the window methods have to read the file on their own.
    const auto reloaded = make();
    reloaded->loadWindowLayout("new user", lists);
    EXPECT_EQ(lists, layouts);
    reloaded->loadWindowViewerModes("new user", list);
    EXPECT_EQ(list, QStringList{"1"});
    reloaded->loadWindowIsThumbnailMode("new user", list);
    EXPECT_EQ(list, (QStringList{"true", "false"}));
    reloaded->loadWindowLayout("admin", lists);
    // Saving for the new user must leave the two lists of admin in place.
    EXPECT_EQ(lists.size(), 2);
}

TEST_F(QLocalSettingsTest, DamagedFileGivesDefaultsOrZeroValuesAndCanBeSavedOver)
{
    // An entry that is present but cannot be converted gives the zero value of its type, while an
    // absent one gives the default. So the buffer length is 0 here and not 100, but intelQuickSync
    // is 8.
    const auto settings = loaded("damaged.ini");
    EXPECT_EQ(settings->id(), "bob");
    EXPECT_FALSE(settings->autoLogin());    // "maybe"
    EXPECT_TRUE(settings->savePassword());  // "1"
    EXPECT_EQ(settings->password(), "");    // cipher text that does not decrypt
    EXPECT_EQ(settings->language(), "Klingon");
    EXPECT_EQ(settings->localRecordingTime(), 0);   // "abc"
    EXPECT_EQ(settings->liveBufferLength(), 0);     // "12.5"
    EXPECT_EQ(settings->nvidiaCuvid(), 0);          // empty
    // 70000 does not fit a port number, which ends at 65535. It must become 0, not the 4464 that
    // wrapping around would give.
    EXPECT_EQ(settings->z4SipDaemonPort(), 0);      // 70000
    EXPECT_FALSE(settings->useOpenGLES());          // a cut-off variant
    EXPECT_FALSE(settings->enableSearch());         // a list
    EXPECT_EQ(settings->maxEventCount(), 0);        // a variant of an unknown type
    EXPECT_TRUE(settings->eventNotifications().isEmpty());
    EXPECT_EQ(settings->intelQuickSync(), 8);       // absent
    EXPECT_TRUE(settings->useUpdateCheck());        // absent
    QList<QStringList> lists;
    for (const char* user : {"admin", "operator"}) {
        settings->loadWindowLayout(user, lists);
        EXPECT_TRUE(lists.isEmpty()) << user;
    }

    settings->setLanguage("German");
    settings->saveSetting();
    const auto reloaded = loaded();
    EXPECT_EQ(reloaded->language(), "German");
    EXPECT_EQ(reloaded->id(), "bob");
    // The 0 read from the damaged entry stays after the save; the default 17987 does not come
    // back.
    EXPECT_EQ(reloaded->z4SipDaemonPort(), 0);
}

// Whether a load met a file it could not read as settings: the screens say
// so when the first screens come back because of it.
TEST_F(QLocalSettingsTest, ALoadTellsWhetherTheFileWasDamaged)
{
    EXPECT_FALSE(loaded()->loadFoundDamage()) << "no file: a first start";

    const auto settings = make();
    settings->setId("bob");
    settings->saveSetting();
    // The same object loads twice in this test, first false and then true, because loadFoundDamage
    // describes the latest load.
    settings->loadSetting();
    EXPECT_FALSE(settings->loadFoundDamage());
    EXPECT_EQ(settings->id(), "bob");

    CorvaneTest::WriteFile(settingsPath().toStdString(),
                           std::string("\x01\x02 no key here\n\xff\xfe\n") + std::string(300, 'z'));
    settings->loadSetting();
    EXPECT_TRUE(settings->loadFoundDamage());
    // Text that merely holds no settings stays where it is, so there is no copy to name. Only a
    // file that is moved aside, as in the tests below, sets this path.
    EXPECT_TRUE(settings->damagedCopyPath().isEmpty()) << "read in place";
    EXPECT_FALSE(settings->licenseAgreed());
}

// Qt reserves room for a built-in list's stated count before reading it, so
// a damaged count makes it throw std::bad_alloc. Under the address
// sanitizer that only happens with allocator_may_return_null=1, so the
// check runs in a child process started with that option.
TEST_F(QLocalSettingsTest, FileWithAnImpossibleListCountIsMovedAside)
{
    const QByteArray applicationPath = QFile::encodeName(QCoreApplication::applicationFilePath());
    std::string output;
    // The single quotes keep paths with spaces in one piece for the shell. The folder travels in a
    // variable, which is also the child's sign that it should run.
    const int status = CorvaneTest::RunCommand(
        "CORVANE_SETTINGS_CHILD='" + m_dir.path() + "' ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0 '"
            + applicationPath.toStdString() + "' --gtest_filter=QLocalSettingsChild.ImpossibleListCount",
        &output, true);
    EXPECT_EQ(status, 0) << output;
    // Exit status 0 is not enough, since a filter that matches nothing or a child that skips
    // itself also ends with 0. This line shows that the child's checks ran.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// In an ordinary run of the whole program the variable is not set and this test skips itself. It
// uses no fixture, because it works in the folder of the parent test, whose machine-id file it
// reads.
TEST(QLocalSettingsChild, ImpossibleListCount)
{
    const QByteArray folder = qgetenv("CORVANE_SETTINGS_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as the child of FileWithAnImpossibleListCountIsMovedAside";
    const QString path = QString::fromUtf8(folder) + "/child/viewer_settings.ini";
    QDir().mkpath(QFileInfo(path).path());
    // The readable 300 stands before the impossible entry. Expecting 100 after the load shows that
    // the whole file is set aside, not just the bad value.
    CorvaneTest::WriteFile(path.toStdString(), "[Main]\nLiveBufferLength=300\n"
                                               "UseController=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n");
    QLocalSettings settings(path, QSettings::IniFormat, nullptr, QString::fromUtf8(folder) + "/machine-id");
    settings.loadSetting();
    EXPECT_EQ(settings.liveBufferLength(), 100);
    EXPECT_TRUE(QFile::exists(path + ".damaged"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(settings.loadFoundDamage());
    EXPECT_EQ(settings.damagedCopyPath(), path + ".damaged");
    settings.setLiveBufferLength(200);
    settings.saveSetting();
    QLocalSettings again(path, QSettings::IniFormat, nullptr, QString::fromUtf8(folder) + "/machine-id");
    again.loadSetting();
    EXPECT_EQ(again.liveBufferLength(), 200);
}

// Qt reads a stored value as whatever type its bytes name; a polygon whose
// count it trusts crashed every start inside QSettings::contains. A file
// with a stored value of a type the settings never store is kept aside
// byte for byte, the defaults apply, and the next save writes a new file.
TEST_F(QLocalSettingsTest, AFileHoldingAStoredValueOfAnotherTypeIsMovedAside)
{
    const std::string polygon = CorvaneTest::ReadFile(CorvaneTest::DataPath("settings/polygon.ini"));
    const struct
    {
        const char* name;
        // A std::string because the raw bytes case contains zero bytes, at which a plain C string
        // would end. Its length of 25 is passed explicitly: 15 characters up to the opening
        // parenthesis, 8 bytes of value, the closing parenthesis and the newline.
        std::string content;
    } cases[] = {
        {"a polygon", polygon},
        {"a polygon in raw bytes", std::string("[a]\nb=@Variant(\0\0\0G\x7f\xff\xff\xff)\n", 25)},
        {"a polygon in the date-time form", "[Main]\nLiveBufferLength=300\nx=@DateTime(\\0\\0\\0G\\0\\x7f\\xff\\xff\\xff)\n"},
        {"a string list by its registered name",
         "[Layout]\nadmin=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\fqStringList\\0\\x7f\\xff\\xff\\xff)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(QFileInfo(settingsPath()).path());
        CorvaneTest::WriteFile(settingsPath().toStdString(), c.content);
        const auto settings = make();
        settings->loadSetting();
        EXPECT_TRUE(settings->loadFoundDamage());
        EXPECT_EQ(settings->damagedCopyPath(), settingsPath() + ".damaged");
        // The copy made in the previous round is still there, as only the settings file is removed
        // at the end of the loop. From the second case on, this also shows that a newer copy
        // replaces an older one.
        EXPECT_EQ(CorvaneTest::ReadFile((settingsPath() + ".damaged").toStdString()), c.content);
        EXPECT_FALSE(QFile::exists(settingsPath()));
        EXPECT_EQ(settings->liveBufferLength(), 100);
        EXPECT_FALSE(settings->licenseAgreed());

        settings->setLiveBufferLength(200);
        settings->saveSetting();
        const auto again = loaded();
        // The .damaged copy still lies beside the new file, but the flag speaks only of the file
        // just read.
        EXPECT_FALSE(again->loadFoundDamage());
        EXPECT_EQ(again->liveBufferLength(), 200);
        QFile::remove(settingsPath());
    }
}

// An empty file brings the agreement back as well; the load says it was
// empty, not damaged.
TEST_F(QLocalSettingsTest, ALoadTellsThatTheFileWasEmpty)
{
    EXPECT_FALSE(loaded()->loadFoundEmptyFile()) << "no file: a first start";
    QDir().mkpath(QFileInfo(settingsPath()).path());
    CorvaneTest::WriteFile(settingsPath().toStdString(), "");
    const auto settings = loaded();
    EXPECT_TRUE(settings->loadFoundEmptyFile());
    EXPECT_FALSE(settings->loadFoundDamage());
    EXPECT_FALSE(settings->licenseAgreed());
    // Writes its key at once, so the next load finds a file with content and no longer reports an
    // empty one.
    settings->setLicenseAgreed();
    EXPECT_FALSE(loaded()->loadFoundEmptyFile());
}

// saveSetting brings the entry in line with the setting: it creates a missing one when autostart
// is on, leaves an existing one alone, and removes it when autostart is off. The fixture's HOME
// keeps all of this inside the temporary folder.
TEST_F(QLocalSettingsTest, AutoStartEntryFollowsTheSetting)
{
    const auto settings = make();
    settings->setAutoStart(true);
    settings->saveSetting();
    const QByteArray entry = ReadAll(autostartEntry());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\"\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nName=Corvane Viewer\n"));

    // An entry already there is left as it is.
    CorvaneTest::WriteFile(autostartEntry().toStdString(), "edited by hand\n");
    settings->saveSetting();
    EXPECT_EQ(ReadAll(autostartEntry()), "edited by hand\n");

    settings->setAutoStart(false);
    settings->saveSetting();
    // Removal does not look at the content: the entry edited by hand goes too.
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    settings->saveSetting(); // nothing to remove: only logged
    // A missing entry must not keep the settings file from being saved.
    EXPECT_TRUE(QFile::exists(settingsPath()));
}

TEST_F(QLocalSettingsTest, RecordingPathSignalsOnlyOnAChange)
{
    const auto settings = make();
    int changes = 0;
    QObject::connect(settings.get(), &QLocalSettings::localRecordingPathChanged, [&changes] { ++changes; });
    settings->setLocalRecordingPath("/a");
    settings->setLocalRecordingPath("/a");
    settings->setLocalRecordingPath("/b");
    // Three calls but two signals: the first leaves the initial path for /a, the repeated /a is
    // silent, and /b counts again.
    EXPECT_EQ(changes, 2);
}

} // namespace
