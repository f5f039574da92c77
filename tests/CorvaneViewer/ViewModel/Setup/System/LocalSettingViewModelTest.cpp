// The local settings as the setup pages edit them, over a real settings file:
// the setters change only the page's copy, saving writes it, and the
// registration credential is stored at once (its password as cipher text).

#include <Controller/ControllerManager.h>
#include <LocalSettingViewModel.h>
#include <Settings/QLocalSettings.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using Corvane::Viewer::LocalSettingViewModel;

namespace {

// Gives each test a settings file in a temporary folder of its own. What was really stored is
// checked by calling load() again, which reads the file into a new object, and not by asking the
// object the model works on.
class LocalSettingViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running without a folder.
        ASSERT_TRUE(m_dir.isValid());
        // The autostart entry the settings keep goes to a folder of the test.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    }
    // Two objects made by this share only what has been written to the file. All of them get the
    // same machine-id path, and a password stored by one has to be readable by the next.
    std::unique_ptr<Corvane::QLocalSettings> load() const
    {
        auto settings = std::make_unique<Corvane::QLocalSettings>(path(), QSettings::IniFormat, nullptr,
                                                                  m_dir.filePath(QStringLiteral("machine-id")));
        settings->loadSetting();
        return settings;
    }
    QString path() const { return m_dir.filePath(QStringLiteral("viewer_settings.ini")); }
    // The raw bytes, for checks on how a value is stored. A file that cannot be opened gives an
    // empty array and no error.
    QByteArray file() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(LocalSettingViewModelTest, SettersChangeTheCopyUntilSavedAndSaySoOnce)
{
    {
        const auto settings = load();
        settings->setLiveBufferLength(300);
        settings->setLanguage(QStringLiteral("English"));
        settings->saveSetting();
    }
    const auto settings = load();
    LocalSettingViewModel model(settings.get());
    EXPECT_EQ(model.liveBufferLength(), 300);
    // The short name set above comes back in its long form, so language names are translated on
    // their way through the settings.
    EXPECT_EQ(model.language(), "English-USA");
    // Neither this value nor the next two were set, so they are the defaults.
    EXPECT_EQ(model.localRecordingTime(), 5);
    EXPECT_TRUE(model.enableSearch());
    EXPECT_EQ(model.maxAutoHighProfileCount(), 4);

    QSignalSpy buffer(&model, &LocalSettingViewModel::liveBufferLengthChanged);
    QSignalSpy messages(&model, &LocalSettingViewModel::showMessageBox);
    // Set twice to the same value: the second call must stay silent, which the count of one below
    // shows.
    model.setLiveBufferLength(500);
    model.setLiveBufferLength(500);
    model.setLocalRecordingTime(20);
    EXPECT_EQ(buffer.count(), 1);
    EXPECT_EQ(load()->liveBufferLength(), 300) << "nothing written before the save";

    model.saveSetting();
    const auto saved = load();
    EXPECT_EQ(saved->liveBufferLength(), 500);
    EXPECT_EQ(saved->localRecordingTime(), 20);
    ASSERT_EQ(messages.count(), 1);
    // Two changed values give a single message. Its second argument is false here and true once
    // the language has changed, which needs a restart.
    EXPECT_EQ(messages.at(0).at(0).toString(), "Local settings changed");
    EXPECT_FALSE(messages.at(0).at(1).toBool());

    model.setLanguage(QStringLiteral("Finnish"));
    model.saveSetting();
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.at(1).at(0).toString(), "The system restarts");
    EXPECT_TRUE(messages.at(1).at(1).toBool());
    EXPECT_EQ(load()->language(), "Finnish");

    model.setLiveBufferLength(0);
    // The argument true leaves out the message but still writes the file. Zero is stored as a
    // value of its own and is not replaced by the default.
    model.saveSetting(true);
    EXPECT_EQ(messages.count(), 2) << "no message when asked for none";
    EXPECT_EQ(load()->liveBufferLength(), 0);
}

TEST_F(LocalSettingViewModelTest, DeviceCredentialIsStoredAtOnceOnlyWhenKept)
{
    const auto settings = load();
    LocalSettingViewModel model(settings.get());
    QSignalSpy changed(&model, &LocalSettingViewModel::autoRegisterChanged);
    // No saveSetting() follows: the credential has to be in the file when this call returns,
    // unlike the values of the other setters.
    model.saveDeviceCredential(true, QStringLiteral("admin"), QStringLiteral("Secret-4711"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(file().contains("Secret-4711")) << "the password is kept as cipher text";
    {
        const auto again = load();
        EXPECT_TRUE(again->autoRegister());
        EXPECT_EQ(again->autoRegisterId(), "admin");
        EXPECT_EQ(again->autoRegisterPassword(), "Secret-4711");
        // A new model over the reloaded settings gets the plain password back, so the stored form
        // can be reversed.
        LocalSettingViewModel next(again.get());
        EXPECT_EQ(next.autoRegisterPassword(), "Secret-4711");
    }

    // Not kept: the stored id and password are emptied too.
    model.saveDeviceCredential(false, QStringLiteral("admin"), QStringLiteral("Secret-4711"));
    EXPECT_TRUE(model.autoRegisterId().isEmpty());
    EXPECT_TRUE(model.autoRegisterPassword().isEmpty());
    const auto cleared = load();
    EXPECT_FALSE(cleared->autoRegister());
    EXPECT_TRUE(cleared->autoRegisterId().isEmpty());
    EXPECT_TRUE(cleared->autoRegisterPassword().isEmpty());
}

TEST_F(LocalSettingViewModelTest, UseControllerAndMakerVendorIdReachTheKeyboardManager)
{
    {
        // The inner scope matters: the QSettings destructor writes the values out before load()
        // reads the file.
        QSettings file(path(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Main/UseController"), true);
        file.setValue(QStringLiteral("Main/ControllerVendorId"), 0x1234);
    }
    auto* controller = Corvane::Media::ControllerManager::instance();
    ASSERT_NE(controller, nullptr);
    // The manager is one instance for the whole process. Switching it off first shows that a later
    // true came from the settings and was not left over.
    controller->setUseController(false);
    const auto settings = load();
    LocalSettingViewModel model(settings.get());
    // Read when the model is made.
    EXPECT_TRUE(controller->useController());
    EXPECT_EQ(controller->makerVendorId(), 0x1234);
    EXPECT_TRUE(controller->findDpfpDevice(0x1234, 0x2001));
    // And handed on at every save.
    model.setUseController(false);
    // The setter changes only the model's copy, so the manager still has the old value until the
    // save, which hands the new one on even when no message is wanted.
    EXPECT_TRUE(controller->useController());
    model.saveSetting(true);
    EXPECT_FALSE(controller->useController());
}

} // namespace
