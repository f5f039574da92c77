// The manual registration screen driven by object name, offscreen (or under
// Xvfb), against the real core: an emulated recorder's address typed in,
// Register pressed, the device registered and shown connected in the
// resource tree; refused input sends nothing.
// Screenshots go to the test's output folder.

#include <ManualDiscoveryViewModel.h>
#include <RegistrationQmlRegistration.h>

#include <support/ViewerCoreRig.h>

#include <BaseTreeItemInfo.h>
#include <Define/CorvaneItemStatus.h>
#include <ResourceTreeModel.h>
#include <TreeItemModel.h>

#include <QCoreServiceDatabase.h>
#include <Records/DeviceEnums.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Corvane;
using namespace Corvane::Viewer;
using namespace CorvaneTest;
using namespace std::chrono_literals;

namespace {

class ManualRegistrationScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRegistrationQml();
        ASSERT_TRUE(m_rig.startCore() && m_rig.setUp() && m_rig.logIn()) << m_rig.error();
        m_model = std::make_unique<ManualDiscoveryViewModel>(
            RegistrationBackend::FromBridge(m_rig.bridge(), m_rig.receiver()));
        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(760, 560);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Registration/ManualDiscoveryPageView.qml")));
        ASSERT_EQ(m_view->status(), QQuickView::Ready);
        m_view->rootObject()->setProperty("viewModel", QVariant::fromValue<QObject*>(m_model.get()));
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    QQuickItem* Item(const char* name) const
    {
        auto* item = m_view->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
        EXPECT_TRUE(item) << name;
        return item;
    }
    void Type(const char* field, const QString& text)
    {
        QQuickItem* item = Item(field);
        item->setProperty("text", QString());
        item->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(m_view.get(), c.toLatin1());
        EXPECT_EQ(item->property("text").toString(), text) << field;
    }
    void Click(const char* name)
    {
        QQuickItem* item = Item(name);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void Screenshot(const QString& name)
    {
        // The item's own grab renders through the scene graph in use; the
        // window grab answers nothing under the offscreen platform.
        const QSharedPointer<QQuickItemGrabResult> grab = m_view->rootObject()->grabToImage();
        ASSERT_TRUE(grab);
        bool ready = false;
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [&] { ready = true; });
        ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return ready; }, 10s));
        const QImage image = grab->image();
        ASSERT_FALSE(image.isNull());
        // Not blank: the page paints text and fields over its background.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << "the screen looks blank";
        QDir().mkpath(QStringLiteral(REGISTRATION_SCREENSHOT_DIR));
        image.save(QStringLiteral(REGISTRATION_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
    }

    ViewerCoreRig m_rig;
    std::unique_ptr<ManualDiscoveryViewModel> m_model;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace

TEST_F(ManualRegistrationScreen, TypedAddressIsRegisteredAndConnects)
{
    // One emulated recorder on its own loopback address.
    TempDir dir;
    WriteFile(dir.file("password"), ViewerCoreRig::kDevicePassword);
    const std::string fixture = dir.file("fixture");
    std::filesystem::copy(DataPath("devices/recorder16"), fixture, std::filesystem::copy_options::recursive);
    const int port = FreeTcpPort();
    ChildProcess emulator({"/usr/bin/python3", SourceDir() + "/tests/emulator/emulator.py", "--host", "127.0.0.13",
                           "--port", std::to_string(port), "--user", ViewerCoreRig::kDeviceUser, "--password-file",
                           dir.file("password"), "--device-fixture", fixture},
                          dir.file("emulator.log"));
    ASSERT_TRUE(WaitForPort("127.0.0.13", port, 15s));

    ResourceTreeModel tree(m_rig.bridge());
    tree.initializeTree();
    QSignalSpy completed(m_model.get(), &ManualDiscoveryViewModel::deviceRegisterCompleted);
    Type("startIpField", "127.0.0.13");
    EXPECT_EQ(Item("endIpField")->property("text").toString(), "127.0.0.13") << "the end follows the start";
    Type("portField", QString::number(port));
    Type("idField", ViewerCoreRig::kDeviceUser);
    Type("passwordField", ViewerCoreRig::kDevicePassword);
    Click("registerButton");
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return completed.count() == 1; }, 60s))
        << Item("messageText")->property("text").toString().toStdString();
    EXPECT_TRUE(completed[0][0].toBool());
    ASSERT_EQ(m_model->rowCount(), 1);
    EXPECT_EQ(m_model->data(m_model->index(0, 0)).toString(), "127.0.0.13");
    EXPECT_EQ(m_model->data(m_model->index(0, 2)).toString(), "Success");
    EXPECT_EQ(Item("resultBanner")->property("text").toString(), "Register completed");
    EXPECT_EQ(Item("resultBanner")->property("color").value<QColor>(), QColor("#8fd18f"));

    // The device is in the object cache and its cameras are in the resource
    // tree, shown connected.
    auto db = m_rig.bridge()->DB();
    std::string deviceId;
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            for (const auto& [id, device] : db->GetDevices())
                if (device.connectionInfo.host == "127.0.0.13")
                    deviceId = id;
            return !deviceId.empty();
        },
        30s));
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            const auto statuses = db->GetDevicesStatus();
            const auto it = statuses.find(deviceId);
            if (it == statuses.end() || it->second.status != static_cast<int>(Core::DeviceStatusType::Connected))
                return false;
            const auto devices = db->GetDevices();
            const auto device = devices.find(deviceId);
            if (device == devices.end())
                return false;
            for (const auto& [channelId, channel] : device->second.channels) {
                TreeItemModel* node = tree.findItem(QString::fromStdString(deviceId + "_" + channelId));
                if (node && node->itemInfo()->itemStatus() == CorvaneViewerDefine::CorvaneItemStatus::Normal)
                    return true;
            }
            return false;
        },
        30s))
        << "the typed device is not shown connected in the resource tree";
    Screenshot(QStringLiteral("manual_registration_registered"));

    // The same address again with the next one, where no device answers:
    // a duplicate row, a failed row, and the failure shown as such.
    Type("startIpField", "127.0.0.13");
    Type("endIpField", "127.0.0.14");
    Click("registerButton");
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return completed.count() == 2; }, 60s));
    EXPECT_FALSE(completed[1][0].toBool());
    ASSERT_EQ(m_model->rowCount(), 2);
    const QString duplicate = m_model->translate(QStringLiteral("Already Registered"));
    EXPECT_EQ(m_model->data(m_model->index(0, 2)).toString(), duplicate);
    EXPECT_NE(m_model->data(m_model->index(1, 2)).toString(), "Success");
    EXPECT_EQ(Item("resultBanner")->property("text").toString(), "Register failed");
    EXPECT_EQ(Item("resultBanner")->property("color").value<QColor>(), QColor("#ff5a5a"));
    // A column title sorts ascending, a second click descending.
    Click("manualColumnTitle0");
    EXPECT_EQ(m_model->data(m_model->index(0, 0)).toString(), "127.0.0.13");
    Click("manualColumnTitle0");
    EXPECT_EQ(m_model->data(m_model->index(0, 0)).toString(), "127.0.0.14");
    QTest::qWait(300);
    Screenshot(QStringLiteral("manual_registration_failed"));

    // Only a duplicate: nothing is sent, and the last attempt's result does
    // not head it.
    Type("endIpField", "127.0.0.13");
    Click("registerButton");
    ASSERT_EQ(m_model->rowCount(), 1);
    EXPECT_EQ(m_model->data(m_model->index(0, 2)).toString(), duplicate);
    EXPECT_EQ(Item("resultBanner")->property("text").toString(), "");
    EXPECT_EQ(completed.count(), 2);

    // Refused input: the message, and the last attempt's row is gone.
    Type("startIpField", "10.0.0.300");
    Click("registerButton");
    EXPECT_EQ(Item("messageText")->property("text").toString(), "Please check IP address.");
    EXPECT_EQ(m_model->rowCount(), 0);
}

TEST_F(ManualRegistrationScreen, RefusedInputShowsTheMessageAndSendsNothing)
{
    Type("startIpField", "10.0.0.300");
    Type("idField", "admin");
    Type("passwordField", "pw");
    Click("registerButton");
    EXPECT_EQ(Item("messageText")->property("text").toString(), "Please check IP address.");
    EXPECT_EQ(m_model->rowCount(), 0);
    Screenshot(QStringLiteral("manual_registration_refused"));
}
