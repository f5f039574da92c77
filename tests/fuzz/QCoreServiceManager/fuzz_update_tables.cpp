// The update server's tables come from outside: the firmware table (one
// line per model) and the viewer's information file. Any bytes must read
// into lookups that answer within their documented values, a viewer record
// whose installer is a plain file name, and version comparisons that need
// no more than the numbers they are given.
#include "Update/QDeviceUpdateManager.h"
#include "Update/QViewerUpdateManager.h"
#include "Update/UpdateServerRequest.h"

#include <Settings/QLocalSettings.h>
#include <Utility/PathUtility.h>

#include <spdlog/spdlog.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "fuzz_update_tables";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = [] {
        spdlog::set_level(spdlog::level::off);
        qputenv("public", QByteArray("/tmp/fuzz_update_tables.") + QByteArray::number(::getpid()));
        Application();
        const QString path = Corvane::GetAppDocumentsPath();
        QDir().mkpath(path);
        return path;
    }();
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));

    // The firmware table, read from the copy in the data folder.
    {
        QFile copy(folder + QStringLiteral("/") + QLatin1String(QDeviceUpdateManager::InfoFileName));
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        copy.write(text);
    }
    QDeviceUpdateManager devices{QPointer<Corvane::QLocalSettings>()};
    devices.parseUpdateFwInfoFile();
    if (devices.tableSize() > static_cast<std::size_t>(text.count('\n')) + 1)
        std::abort();
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        const QString model = QString::fromUtf8(fields.value(0));
        const auto [version, file] = devices.getLatestFirmware(model);
        // The file name is given without its ".zip" and what follows it.
        (void)version;
        if (file.contains(QLatin1String(".zip")))
            std::abort();
        for (const QString& current : {QStringLiteral("UNKNOWN"), QStringLiteral("1.05.00"),
                                       QString::fromUtf8(fields.value(2)), QString::fromUtf8(line)}) {
            const int answer = devices.checkLatestVersion(model, current);
            if (answer < -1 || answer > 1)
                std::abort();
        }
    }

    // The viewer's information file, for the steps a build may have.
    for (const int step : {1, 2, 10}) {
        const auto record = QViewerUpdateManager::FindInstaller(text, step);
        if (record.found != !record.installer.isEmpty()
            || (record.found && !UpdateServerRequest::IsPlainFileName(record.installer)))
            std::abort();
    }
    QViewerUpdateManager viewer{QPointer<Corvane::QLocalSettings>()};
    viewer.setCurrentVersion(QStringLiteral("1.05.00"));
    for (const QByteArray& line : text.split('\n')) {
        const QString version = QString::fromUtf8(line.split(',').value(1));
        (void)viewer.isNewerVersion(version);
        (void)viewer.getNumberVersion(version.split(QLatin1Char('.')));
        viewer.setCurrentVersion(version.split(QLatin1Char('_')).value(0));
        (void)viewer.isNewerVersion(QStringLiteral("1.05.00_x"));
        viewer.setCurrentVersion(QStringLiteral("1.05.00"));
    }
    return 0;
}
