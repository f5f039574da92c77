// Configuration backup and restore through the real core to device
// emulators: each file written is the configuration its device served, and
// a restore sends each file back to its device.

#include <DeviceConfigViewModel.h>
#include <ViewerCoreRig.h>

#include <Interfaces/ICoreService.h>
#include <Requests/ServiceDeviceRequests.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MaintenanceEndToEnd {
namespace {

using Corvane::Viewer::DeviceConfigViewModel;
using CorvaneTest::ViewerCoreRig;

// What the emulator serves as its configuration for a key (none: empty).
QByteArray ServedConfiguration(const QByteArray& key = QByteArray())
{
    QByteArray data("CONFIG-BACKUP:");
    data += QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b)
            data.append(static_cast<char>(b));
    return data;
}

int RowOf(const DeviceConfigViewModel& model, const std::string& deviceId)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.data(model.index(r, 0)).toString().toStdString() == deviceId)
            return r;
    return -1;
}

// The answered requests (past the Digest challenge) of a device's journal
// whose system.cgi submenu is `submenu`.
std::vector<QJsonObject> JournalOf(const std::string& path, const char* submenu)
{
    std::vector<QJsonObject> found;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.value("authOk").toBool()
            && entry.value("query").toObject().value("msubmenu").toString() == QLatin1String(submenu))
            found.push_back(entry);
    }
    return found;
}

QString Sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// Two recorders of one model at one host, the rig's and one on an emulator
// of its own, each serving a configuration of its own (every byte value,
// line ends included): each backup is byte for byte what its device served,
// in a file of its own (model and host, the later one with its port); a
// restore sends each file back to its own device, with network settings
// excluded when asked and not otherwise.
TEST(MaintenanceEndToEnd, BackupWritesTheServedConfigurationAndRestoreSendsItBack)
{
    CorvaneTest::TempDir peers;
    struct Peer
    {
        std::string deviceId;
        std::string served;
        std::string journal;
        int port;
        int row = -1;
        QString path;
    };
    std::vector<Peer> devices{{"rec-1", peers.file("first.cfg"), peers.file("first.jsonl"), 0, -1, {}},
                              {"rec-2", peers.file("second.cfg"), peers.file("second.jsonl"), 0, -1, {}}};
    for (std::size_t d = 0; d < devices.size(); ++d) {
        std::string config = "CONFIG-OF-" + devices[d].deviceId + "\r\n";
        for (int b = 0; b < 4096; ++b)
            config += static_cast<char>((b * (d + 3)) & 0xff);
        CorvaneTest::WriteFile(devices[d].served, config);
    }
    ViewerCoreRig::Options options;
    options.emulatorArgs = {"--config-file", devices[0].served, "--journal", devices[0].journal};
    ViewerCoreRig rig(options);
    ASSERT_TRUE(rig.startRecorder() && rig.startCore() && rig.setUp() && rig.logIn() && rig.addDevice())
        << rig.error() << rig.logs();
    ASSERT_EQ(rig.deviceId(), devices[0].deviceId);
    devices[0].port = rig.httpPort();
    // A second recorder of the same model on an emulator of its own; the
    // program tells devices apart by MAC address.
    const std::string secondFixture = peers.file("second-fixture");
    std::filesystem::copy(CorvaneTest::DataPath("devices/recorder16"), secondFixture,
                          std::filesystem::copy_options::recursive);
    for (const char* name : {"/system.deviceinfo.txt", "/network.interface.txt"}) {
        std::string text = CorvaneTest::ReadFile(secondFixture + name);
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"AB:CD:EF", "AB:CD:02"},
                                       std::pair<std::string, std::string>{"ABCDEF", "ABCD02"}})
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        CorvaneTest::WriteFile(secondFixture + name, text);
    }
    const int secondPort = CorvaneTest::FreeTcpPort();
    CorvaneTest::ChildProcess second(
        {"/usr/bin/python3", CorvaneTest::SourceDir() + "/tests/emulator/emulator.py", "--host", "127.0.0.1", "--port",
         std::to_string(secondPort), "--user", ViewerCoreRig::kDeviceUser, "--password-file",
         rig.dir().file("password"), "--device-fixture", secondFixture, "--config-file",
         devices[1].served, "--journal", devices[1].journal},
        peers.file("second.log"));
    ASSERT_TRUE(CorvaneTest::WaitForPort("127.0.0.1", secondPort, std::chrono::seconds(15)));
    devices[1].port = secondPort;
    auto add = std::make_shared<Corvane::Core::AddDeviceRequest>();
    add->deviceID = devices[1].deviceId;
    add->connectionInfo.host = "127.0.0.1";
    add->connectionInfo.httpPort = static_cast<std::uint16_t>(secondPort);
    add->connectionInfo.user = ViewerCoreRig::kDeviceUser;
    add->connectionInfo.password = ViewerCoreRig::kDevicePassword;
    const auto added = rig.ask(&Corvane::Core::ICoreService::AddDevice, add, std::chrono::seconds(60));
    ASSERT_TRUE(added && added->isSuccess()) << CorvaneTest::ReadFile(peers.file("second.log"));

    DeviceConfigViewModel model(rig.bridge());
    // The object cache learns of the registered devices from the core's events.
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            model.reset(DeviceConfigViewModel::ConfigBackupViewType);
            return model.rowCount() == 2;
        },
        std::chrono::seconds(10)));
    model.setAllCheckState(true);
    const QString folder = QString::fromStdString(rig.dir().path());
    model.startConfigBackup(folder, QString());
    const int status = model.columnCount() - 1;
    for (Peer& device : devices) {
        device.row = RowOf(model, device.deviceId);
        ASSERT_GE(device.row, 0) << device.deviceId;
    }
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            for (const Peer& device : devices)
                if (model.data(model.index(device.row, status)).toString() == " ")
                    return false;
            return true;
        },
        std::chrono::seconds(20)));
    for (Peer& device : devices) {
        EXPECT_EQ(model.data(model.index(device.row, 2)).toString(), QStringLiteral("CRN-1610"));
        ASSERT_EQ(model.data(model.index(device.row, status)).toString(), QStringLiteral("Success"))
            << device.deviceId << rig.logs();
        // Model, "_", host, ".dat" for a recorder; the later of two that
        // would share a name gets "_" and its port.
        const QString stem = folder + QLatin1Char('/') + model.data(model.index(device.row, 2)).toString().remove('/')
                             + QStringLiteral("_127.0.0.1");
        const QString withPort = stem + QLatin1Char('_') + QString::number(device.port) + QStringLiteral(".dat");
        device.path = QFile::exists(withPort) ? withPort : stem + QStringLiteral(".dat");
        ASSERT_TRUE(QFile::exists(device.path)) << device.path.toStdString();
        EXPECT_EQ(CorvaneTest::RunCommand("cmp '" + device.served + "' '" + device.path.toStdString() + "'"), 0)
            << device.deviceId;
        const auto backups = JournalOf(device.journal, "configbackup");
        ASSERT_EQ(backups.size(), 1u) << device.deviceId;
        EXPECT_EQ(backups[0].value("servedSha256").toString(), Sha256Of(device.path)) << device.deviceId;
    }
    EXPECT_NE(devices[0].path, devices[1].path);

    // Each file back to its own device, network settings excluded.
    model.reset(DeviceConfigViewModel::ConfigRestoreViewType);
    for (Peer& device : devices) {
        device.row = RowOf(model, device.deviceId);
        ASSERT_GE(device.row, 0) << device.deviceId;
        model.setSameFile(false, device.row, device.path);
    }
    model.startConfigRestore(true, QString());
    const int restoreStatus = model.columnCount() - 1;
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            for (const Peer& device : devices)
                if (model.data(model.index(device.row, restoreStatus)).toString() == QStringLiteral("0"))
                    return false;
            return true;
        },
        std::chrono::seconds(20)));
    for (const Peer& device : devices) {
        EXPECT_EQ(model.data(model.index(device.row, restoreStatus)).toString(), QStringLiteral("Success"))
            << device.deviceId << rig.logs();
        const auto restores = JournalOf(device.journal, "configrestore");
        ASSERT_EQ(restores.size(), 1u) << device.deviceId;
        EXPECT_EQ(restores[0].value("query").toObject().value("ExcludeSettings").toString(), QStringLiteral("Network"))
            << device.deviceId;
        EXPECT_EQ(restores[0].value("restoreFileSha256").toString(), Sha256Of(device.path)) << device.deviceId;
    }

    // Without the exclusion the request carries none.
    model.reset(DeviceConfigViewModel::ConfigRestoreViewType);
    const int secondRow = RowOf(model, devices[1].deviceId);
    model.setSameFile(false, secondRow, devices[1].path);
    model.startConfigRestore(false, QString());
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] { return model.data(model.index(secondRow, restoreStatus)).toString() == QStringLiteral("Success"); },
        std::chrono::seconds(20)))
        << model.data(model.index(secondRow, restoreStatus)).toString().toStdString();
    const auto restores = JournalOf(devices[1].journal, "configrestore");
    ASSERT_EQ(restores.size(), 2u);
    EXPECT_FALSE(restores[1].value("query").toObject().contains("ExcludeSettings"));
    EXPECT_EQ(restores[1].value("restoreFileSha256").toString(), Sha256Of(devices[1].path));
    EXPECT_EQ(JournalOf(devices[0].journal, "configrestore").size(), 1u);
}

// A recorder that declares encrypted keys: the page asks for the key, the key
// travels RSA-encrypted both ways, the file is the one the device served for
// that key, and no log line and no journal line of ours carries it.
TEST(MaintenanceEndToEnd, BackupAndRestoreWithAnEncryptedKey)
{
    CorvaneTest::TempDir keys;
    ASSERT_EQ(CorvaneTest::RunCommand("openssl genrsa -out " + keys.file("device.pem") + " 2048 2>/dev/null"), 0);
    ViewerCoreRig::Options options;
    options.emulatorArgs = {"--rsa-key", keys.file("device.pem"), "--cap-backup-key", "--cap-restore-key",
                            "--journal", keys.file("journal.jsonl")};
    ViewerCoreRig rig(options);
    ASSERT_TRUE(rig.startRecorder() && rig.startCore() && rig.setUp() && rig.logIn() && rig.addDevice())
        << rig.error() << rig.logs();
    DeviceConfigViewModel model(rig.bridge());
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            model.reset(DeviceConfigViewModel::ConfigBackupViewType);
            return model.rowCount() == 1;
        },
        std::chrono::seconds(10)));
    model.setCheckState(0, false);
    ASSERT_TRUE(model.isConfigBackupRequirePassword());
    const QByteArray key("Backup#Key91");
    const std::string folder = rig.dir().path();
    model.startConfigBackup(QString::fromStdString(folder), QString::fromLatin1(key));
    const int status = model.columnCount() - 1;
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return model.data(model.index(0, status)).toString() != " "; },
                                       std::chrono::seconds(20)));
    ASSERT_EQ(model.data(model.index(0, status)).toString(), QStringLiteral("Success")) << rig.logs();
    const QString path = QString::fromStdString(folder) + QLatin1Char('/')
                         + model.data(model.index(0, 2)).toString().remove(QLatin1Char('/'))
                         + QStringLiteral("_127.0.0.1.dat");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(file.readAll(), ServedConfiguration(key));

    const std::string deviceId = model.data(model.index(0, 0)).toString().toStdString();
    model.reset(DeviceConfigViewModel::ConfigRestoreViewType);
    const int row = RowOf(model, deviceId);
    model.setSameFile(false, row, path); // ticks the row
    ASSERT_TRUE(model.isConfigRestoreRequirePassword());
    model.startConfigRestore(true, QString::fromLatin1(key));
    const int restoreStatus = model.columnCount() - 1;
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] { return model.data(model.index(row, restoreStatus)).toString() == QStringLiteral("Success"); },
        std::chrono::seconds(20)))
        << model.data(model.index(row, restoreStatus)).toString().toStdString() << rig.logs();

    // The device recovered the key from the encrypted form both times.
    const std::string journal = CorvaneTest::ReadFile(keys.file("journal.jsonl"));
    EXPECT_NE(journal.find("\"backupKeyEncrypted\": true"), std::string::npos);
    EXPECT_NE(journal.find("\"restoreKeyEncrypted\": true"), std::string::npos);
    // The key crossed the wire encrypted only: the requests' bodies never
    // hold it (the device's own recovered copy is the only place it shows).
    std::string bodies;
    for (std::size_t at = journal.find("\"body\": \""); at != std::string::npos; at = journal.find("\"body\": \"", at + 1))
        bodies += journal.substr(at, journal.find('"', at + 9) - at);
    EXPECT_EQ(bodies.find(key.toStdString()), std::string::npos);
    EXPECT_EQ(rig.logs().find(key.toStdString()), std::string::npos);
}

} // namespace
} // namespace MaintenanceEndToEnd
