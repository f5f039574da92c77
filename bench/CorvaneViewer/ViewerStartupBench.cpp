// Start-up time of the viewer: from launching the program to its login
// screen being shown, against qmlscene showing an empty window on the same
// platform. Both run offscreen with Qt Quick's software renderer, several
// times each; the medians, their difference and ratio are printed.
//
// The data folder is prepared once so that the program goes straight to the
// login screen: the end-user agreement is accepted and the first-run
// administrator exists.

#include "Crypto/PasswordDigest.h"
#include "QCoreServiceManager.h"
#include "Settings/QLocalSettings.h"

#include <Requests/ServiceMaintenanceRequests.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 5;

bool prepareDataFolder()
{
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    if (!bridge || !bridge->Settings())
        return false;
    bridge->Settings()->loadSetting();
    bridge->Settings()->setLicenseAgreed();
    bridge->Settings()->setCollectingAgreed(false);
    bridge->Start();
    QEventLoop loop;
    bool ok = false;
    auto request = std::make_shared<Corvane::Core::SetupServiceRequest>();
    const QString userId = QCoreServiceManager::newUuid();
    request->userName = "admin";
    request->userID = userId.toStdString();
    request->password = Corvane::MakePasswordDigest(userId, QStringLiteral("Bench!Pass-2024")).toStdString();
    QObject receiver;
    bridge->RequestToCoreService(&Corvane::Core::ICoreService::SetupService, &receiver, request,
                                 [&](const QCoreServiceReplyPtr& reply) {
                                     ok = reply && reply->isSuccess();
                                     loop.quit();
                                 });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    bridge->Stop();
    QCoreServiceManager::Release();
    return ok;
}

// Milliseconds from starting `program` until a line containing `marker`
// appears on its output; -1 when it never does. The process is ended then.
double timeToLine(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                  const QByteArray& marker)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray seen;
    double ms = -1;
    while (timer.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        seen += process.readAll();
        if (seen.contains(marker)) {
            ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished(30000);
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    qputenv("public", folder.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Taldor Radovo"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneViewer"));
    QCoreApplication app(argc, argv);
    const QString tmp = folder.path() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    QDir().mkpath(folder.path() + QStringLiteral("/Documents/CorvaneViewer"));
    if (!prepareDataFolder()) {
        std::fprintf(stderr, "could not prepare the data folder\n");
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("public"), folder.path());
    environment.insert(QStringLiteral("TMPDIR"), tmp);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    const QString emptyWindow = folder.path() + QStringLiteral("/EmptyWindow.qml");
    {
        QFile file(emptyWindow);
        file.open(QIODevice::WriteOnly);
        file.write("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                   "Window { width: 1280; height: 720; visible: true\n"
                   "  Component.onCompleted: console.info(\"view shown: empty\") }\n");
    }

    // Debian's qmlscene on the path is a chooser that needs QT_SELECT.
    environment.insert(QStringLiteral("QT_SELECT"), QStringLiteral("qt5"));
    std::vector<double> viewer;
    std::vector<double> reference;
    for (int i = 0; i < Runs; ++i) {
        viewer.push_back(timeToLine(QStringLiteral(CORVANE_VIEWER_PROGRAM), {}, environment, "view shown: loginLoader"));
        reference.push_back(timeToLine(QStringLiteral("qmlscene"), {emptyWindow}, environment, "view shown: empty"));
    }
    for (int i = 0; i < Runs; ++i)
        std::printf("run %d: viewer %.0f ms, qmlscene %.0f ms\n", i + 1, viewer[i], reference[i]);
    const double ours = median(viewer);
    const double theirs = median(reference);
    std::printf("start-up to login screen (median of %d): viewer %.0f ms, qmlscene empty window %.0f ms, "
                "difference %.0f ms, ratio %.2f\n",
                Runs, ours, theirs, ours - theirs, theirs > 0 ? ours / theirs : 0.0);
    return ours < 0 ? 1 : 0;
}
