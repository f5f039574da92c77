// Configuration backup and restore through the real core to the device
// emulator: the file written is the configuration the device served, and a
// restore sends a file back.

#include <DeviceConfigViewModel.h>
#include <ViewerCoreRig.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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

TEST(MaintenanceEndToEnd, BackupWritesTheServedConfigurationAndRestoreSendsItBack)
{
    ViewerCoreRig rig;
    ASSERT_TRUE(rig.startRecorder() && rig.startCore() && rig.setUp() && rig.logIn() && rig.addDevice())
        << rig.error() << rig.logs();
    DeviceConfigViewModel model(rig.bridge());
    // The object cache learns of the registered recorder from the core's event.
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] {
            model.reset(DeviceConfigViewModel::ConfigBackupViewType);
            return model.rowCount() == 1;
        },
        std::chrono::seconds(10)));
    const std::string deviceId = model.data(model.index(0, 0)).toString().toStdString();
    const int row = 0;
    model.setCheckState(row, false);
    const std::string folder = rig.dir().path();
    model.startConfigBackup(QString::fromStdString(folder), QString());
    const int status = model.columnCount() - 1;
    ASSERT_TRUE(ViewerCoreRig::WaitFor([&] { return model.data(model.index(row, status)).toString() != " "; },
                                       std::chrono::seconds(20)));
    ASSERT_EQ(model.data(model.index(row, status)).toString(), QStringLiteral("Success")) << rig.logs();
    // Model, "_", host; ".dat" for a recorder, ".bin" for a camera.
    const QString stem = QString::fromStdString(folder) + QLatin1Char('/')
                         + model.data(model.index(row, 2)).toString().remove(QLatin1Char('/'))
                         + QStringLiteral("_127.0.0.1");
    QString path = stem + QStringLiteral(".dat");
    if (!QFile::exists(path))
        path = stem + QStringLiteral(".bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(file.readAll(), ServedConfiguration());

    model.reset(DeviceConfigViewModel::ConfigRestoreViewType);
    const int restoreRow = RowOf(model, deviceId);
    model.setSameFile(false, restoreRow, path);
    model.startConfigRestore(true, QString());
    const int restoreStatus = model.columnCount() - 1;
    ASSERT_TRUE(ViewerCoreRig::WaitFor(
        [&] { return model.data(model.index(restoreRow, restoreStatus)).toString() != QStringLiteral("0"); },
        std::chrono::seconds(20)));
    EXPECT_EQ(model.data(model.index(restoreRow, restoreStatus)).toString(), QStringLiteral("Success")) << rig.logs();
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
