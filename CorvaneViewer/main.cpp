#include "AudioInputManager.h"
#include "EmailManager.h"
#include "Log.h"
#include "Logging/LoggerSetup.h"
#include "Logging/OsVersion.h"
#include "QCoreServiceManager.h"
#include "QCoreServiceMediaLink.h"
#include "Settings/QLocalSettings.h"
#include "Utility/PathUtility.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

#include <cstdio>
#include <memory>
#include <string>

using Corvane::LogTag::Service;

namespace {

void LogStartBanner(bool restart, bool disableFileLog)
{
    const std::string rule(69, '=');
    const Corvane::OsVersion os = Corvane::CurrentOsVersion();
    CLOG_INFO(Service, "");
    CLOG_CRITICAL(Service, "{}", rule);
    CLOG_CRITICAL(Service, " START CORVANE VIEWER BY TALDOR RADOVO");
    CLOG_CRITICAL(Service, " APP VER={}, ABI={}, DATE={}, PID={}, RESTART={}",
                  QCoreApplication::applicationVersion().toStdString(), QSysInfo::buildAbi().toStdString(),
                  __DATE__, QCoreApplication::applicationPid(), restart);
    CLOG_CRITICAL(Service, " - OS = {} / {}.{}.{}, ProductName = {}", os.name, os.major, os.minor, os.micro,
                  QSysInfo::prettyProductName().toStdString());
    CLOG_CRITICAL(Service, " - CPU = {}, Kernel Type = {}, Version = {}",
                  QSysInfo::currentCpuArchitecture().toStdString(), QSysInfo::kernelType().toStdString(),
                  QSysInfo::kernelVersion().toStdString());
    CLOG_CRITICAL(Service, "{}", rule);
    CLOG_INFO(Service, "");
    CLOG_INFO(Service, "Log initialize, flag={}", disableFileLog);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt derives the writable data locations from these names, so they are
    // set before anything asks for a path.
    QCoreApplication::setOrganizationName(QStringLiteral("Taldor Radovo"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneViewer"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.05.00"));

    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption disableFileLogOption(QStringLiteral("disable-flog"),
                                                  QStringLiteral("disable file logging"));
    const QCommandLineOption restartOption(QStringLiteral("restart"), QStringLiteral("restart sw internally"));
    parser.addOption(disableFileLogOption);
    parser.addOption(restartOption);
    parser.process(app);
    const bool disableFileLog = parser.isSet(disableFileLogOption);
    const bool restart = parser.isSet(restartOption);

    const QString dataFolder = Corvane::GetAppDocumentsPath();
    const std::string logFolder =
        QDir::toNativeSeparators(dataFolder + QStringLiteral("/logs")).toLocal8Bit().toStdString();
    Corvane::installQtMessageHandler(logFolder, disableFileLog);
    LogStartBanner(restart, disableFileLog);

    // The bridge owns the core service, which reads its own settings from
    // the data folder, opens the databases, starts its pools and connects
    // the registered devices. The core's event e-mails take their settings,
    // recipients and device names from the bridge's object cache.
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    if (const QPointer<Corvane::QLocalSettings> settings = bridge->Settings()) {
        settings->loadSetting();
        bridge->ApplyLocalEventSettings();
    }
    Corvane::Core::EmailManager* email = Corvane::Core::EmailManager::Instance();
    if (email)
        bridge->InstallEmailDataSource(*email);
    bridge->Start();
    // The media framework reaches the core only through this link; the
    // microphone sends the operator's talk audio to devices through it.
    auto mediaLink = std::make_shared<Corvane::Viewer::QCoreServiceMediaLink>(bridge);
    Corvane::Media::AudioInputManager::ensureInstance();
    if (Corvane::Media::AudioInputManager* microphone = Corvane::Media::AudioInputManager::instance())
        microphone->setCoreLink(mediaLink);

    // The microphone stops and the link goes before the bridge it leads to:
    // nothing may send through it while the core stops.
    if (Corvane::Media::AudioInputManager* microphone = Corvane::Media::AudioInputManager::instance()) {
        microphone->setEnable(false);
        microphone->setCoreLink(nullptr);
    }
    mediaLink.reset();
    bridge->Stop();
    QCoreServiceManager::Release();
    if (email)
        email->SetDataSource({});

    std::printf("CorvaneViewer data folder: %s\n", qPrintable(QDir::toNativeSeparators(dataFolder)));
    CLOG_INFO(Service, "=========== Corvane Viewer STOP ============");
    return 0;
}
