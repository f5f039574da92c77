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

// What the emulator serves as its configuration when no key is given.
QByteArray ServedConfiguration()
{
    QByteArray data("CONFIG-BACKUP:");
    data += QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256);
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

} // namespace
} // namespace MaintenanceEndToEnd
