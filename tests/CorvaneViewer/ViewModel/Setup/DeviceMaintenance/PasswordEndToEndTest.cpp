// A device password change through the real core to the device emulator,
// which takes the new password as its own: the stored credential follows,
// the device reconnects with it, and the old one is refused.

#include <DeviceConfigViewModel.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <ViewerCoreRig.h>

#include <QString>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace PasswordEndToEnd {
namespace {

using Corvane::Viewer::DeviceConfigViewModel;
using CorvaneTest::ViewerCoreRig;

// The HTTP status of a Digest-authenticated request to the emulator.
std::string StatusWith(int port, const std::string& password, const CorvaneTest::TempDir& dir)
{
    // The password goes through a netrc file, never on the command line.
    CorvaneTest::WriteFile(dir.file("netrc"), "machine 127.0.0.1 login admin password " + password + "\n");
    std::string output;
    CorvaneTest::RunCommand("curl -s -o /dev/null -w '%{http_code}' --digest --netrc-file " + dir.file("netrc")
                                + " 'http://127.0.0.1:" + std::to_string(port)
                                + "/vlk-cgi/system.cgi?msubmenu=deviceinfo&action=view'",
                            &output);
    return output;
}

TEST(PasswordEndToEnd, TheDeviceTakesTheNewPasswordAndReconnectsWithIt)
{
    CorvaneTest::TempDir keys;
    ASSERT_EQ(CorvaneTest::RunCommand("openssl genrsa -out " + keys.file("device.pem") + " 2048 2>/dev/null"), 0);
    ViewerCoreRig::Options options;
    options.emulatorArgs = {"--rsa-key", keys.file("device.pem"), "--adopt-password-update"};
    ViewerCoreRig rig(options);
    ASSERT_TRUE(rig.startRecorder() && rig.startCore() && rig.setUp() && rig.logIn() && rig.addDevice())
        << rig.error() << rig.logs();
    ASSERT_EQ(StatusWith(rig.httpPort(), ViewerCoreRig::kDevicePassword, keys), "200");

    DeviceConfigViewModel model(rig.bridge());
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            model.reset(DeviceConfigViewModel::PasswordChangeViewType);
            return model.rowCount() == 1;
        },
        std::chrono::seconds(10)));
    model.setCheckState(0, false);
    const std::string fresh = "Fresh-pass9!";
    model.startChangePasswordSetting(QString::fromLatin1(ViewerCoreRig::kDevicePassword), QString::fromStdString(fresh));
    const int status = model.columnCount() - 1;
    // "Success" twice: the change, then the reconnect; wait for the end of the road.
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            return StatusWith(rig.httpPort(), fresh, keys) == "200"
                   && model.data(model.index(0, status)).toString() == QStringLiteral("Success");
        },
        std::chrono::seconds(30)))
        << model.data(model.index(0, status)).toString().toStdString() << rig.logs();
    EXPECT_EQ(StatusWith(rig.httpPort(), ViewerCoreRig::kDevicePassword, keys), "401");
    // The device is connected again with the stored new credential.
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            const auto statuses = rig.bridge()->DB()->GetDevicesStatus();
            const auto found = statuses.begin();
            return found != statuses.end() && (found->second.status == 4 || found->second.status == 5);
        },
        std::chrono::seconds(30)));
    const auto devices = rig.bridge()->DB()->GetDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices.begin()->second.connectionInfo.password, fresh);
    // No log line carries a password.
    EXPECT_EQ(rig.logs().find(fresh), std::string::npos);
}

} // namespace
} // namespace PasswordEndToEnd
