#include "AudioInputManager.h"
#include "DataFolderMigration.h"
#include "DataFolderStartup.h"
#include "Controller/ControllerManager.h"
#include "DecoderManager/DecoderManager.h"
#include "EmailManager.h"
#include "LanguageSetup.h"
#include "Locale/LanguageManager.h"
#include "Log.h"
#include "Logging/LoggerSetup.h"
#include "Logging/OsVersion.h"
#include "Masking/AutoTracker/CvAutoTracker.h"
#include "MultiWindowHandler.h"
#include "Player/CorvaneMediaPlayer.h"
#include "ProcessModel.h"
#include "QCoreServiceManager.h"
#include "Update/QDeviceUpdateManager.h"
#include "BridgeSystemLogSink.h"
#include "QCoreServiceMediaLink.h"
#include "RestartHelper.h"
#include "Settings/QLocalSettings.h"
#include "SingleInstance.h"
#include "Utility/PathUtility.h"
#include "Utility/PrivateDataFiles.h"
#include "Utility/VersionManager.h"
#include "ViewerRegistration.h"
#include "FileDialogGuard.h"
#include "WindowsTestEventFilter.h"

#include "ViewingGridRegistration.h"
#include "ResourceTreeRegistration.h"
#include "ShortcutBoxListModel.h"
#include "TreeSortSetting.h"
#include "UserGroupModel.h"
#include "AutoDiscoveryViewModel.h"
#include "ManualDiscoveryViewModel.h"
#include "RegistrationQmlRegistration.h"
#include "WindowObjectRegistry.h"
#include "LocalSettingViewModel.h"
#include "CorvaneStyleRegistration.h"
#include "SetupMenuRegistration.h"
#include "FilterTreeRegistration.h"
#include "LogRegistration.h"
#include "SetupTreeRegistration.h"
#include "SetupDeviceRegistration.h"
#include "MediaControllerRegistration.h"
#include "DeviceMaintenanceRegistration.h"
#include "SetupEventRegistration.h"
#include "SetupUserRegistration.h"
#include "SystemMaintenanceViewModel.h"
#include "ObjectSearchRegistration.h"
#include "ObjectSearchViewModel.h"
#include "SearchRegistration.h"
#include "SmartSearchViewModel.h"
#include "PosMetaManager.h"
#ifdef CORVANE_WITH_TEST_HOOK
#include "TestHookCoreEvents.h"
#include "TestHookServer.h"
#endif

#include <Locale/LocalTimeZone.h>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOperatingSystemVersion>
#include <QQmlApplicationEngine>
#include <QSharedMemory>
#include <QSysInfo>
#include <QThread>
#include <QtWebEngine>

#include <openssl/provider.h>
#include <openssl/crypto.h>

#include <chrono>
#include <memory>
#include <string>

using Corvane::LogTag::Service;
namespace Viewer = Corvane::Viewer;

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

// The types and objects other parts of the program provide to the windows'
// QML, where those parts are built into this program. The shared objects
// are made when the first window needs them and live as long as the
// application object.
void RegisterProvidedTypes()
{
    using Viewer::WindowObjectRegistry;
    Corvane::Media::RegisterViewingGridTypes();
    registerResourceTreeTypes();
    // The trees' "sort by channel number" switch starts from the loaded local
    // settings and writes its changes back to them.
    if (QCoreServiceManager* bridge = QCoreServiceManager::Instance())
        TreeSortSetting::instance()->bindSettings(bridge->Settings());
    WindowObjectRegistry::registerShared(QStringLiteral("userGroupModel"), []() -> QObject* {
        return new UserGroupModel(QCoreServiceManager::Instance(), QCoreApplication::instance());
    });
    WindowObjectRegistry::registerShared(QStringLiteral("shortcutBoxListModel"), []() -> QObject* {
        QCoreServiceManager* bridge = QCoreServiceManager::Instance();
        return new ShortcutBoxListModel(bridge ? bridge->Settings().data() : nullptr, QCoreApplication::instance());
    });
    // The USB PTZ keyboard, the same process-wide manager for every window
    // and host (the local-settings view model hands it "UseController").
    WindowObjectRegistry::registerShared(QStringLiteral("gControllerManager"), []() -> QObject* {
        return Corvane::Media::ControllerManager::instance();
    });
    WindowObjectRegistry::registerShared(QStringLiteral("localSettingViewModel"), []() -> QObject* {
        QCoreServiceManager* bridge = QCoreServiceManager::Instance();
        return new Viewer::LocalSettingViewModel(bridge ? bridge->Settings().data() : nullptr,
                                                 QCoreApplication::instance());
    });
    Viewer::RegisterCorvaneStyle();
    Viewer::RegisterSetupMenuTypes();
    Viewer::RegisterSetupTreeTypes();
    Viewer::RegisterFilterTreeTypes();
    Viewer::RegisterLogTypes();
    Viewer::RegisterSetupDeviceTypes();
    Viewer::RegisterDeviceMaintenanceTypes();
    Viewer::RegisterSetupEventTypes();
    Viewer::RegisterSetupUserTypes();
    Viewer::RegisterRegistrationQml();
    Corvane::Media::RegisterMediaControllerTypes();
    WindowObjectRegistry::registerShared(QStringLiteral("manualDiscoveryViewModel"), []() -> QObject* {
        return new Viewer::ManualDiscoveryViewModel(QCoreApplication::instance());
    });
    WindowObjectRegistry::registerShared(QStringLiteral("autoDiscoveryViewModel"), []() -> QObject* {
        return new Viewer::AutoDiscoveryViewModel(QCoreApplication::instance());
    });
    WindowObjectRegistry::registerShared(QStringLiteral("systemMaintenanceViewModel"), []() -> QObject* {
        auto* maintenance = new Viewer::SystemMaintenanceViewModel(QCoreApplication::instance());
#ifdef CORVANE_WITH_TEST_HOOK
        // Test builds only: the end-to-end tests shorten the wait between
        // the attempts of the viewer's download, so that all of them fit.
        bool valid = false;
        const int retryMs = qEnvironmentVariableIntValue("CORVANE_TEST_UPDATE_RETRY_MS", &valid);
        if (valid && retryMs > 0)
            maintenance->setRetryInterval(std::chrono::milliseconds(retryMs));
#endif
        return maintenance;
    });
    Viewer::RegisterSearchTypes();
    // The till's live text of the search window's playing channel.
    WindowObjectRegistry::registerShared(QStringLiteral("gPosMetaManager"),
                                         []() -> QObject* { return Corvane::Media::PosMetaManager::instance(); });
    WindowObjectRegistry::registerShared(QStringLiteral("smartSearchViewModel"), []() -> QObject* {
        return new SmartSearchViewModel(QCoreServiceManager::Instance(), QCoreApplication::instance());
    });
    Viewer::RegisterObjectSearchTypes();
    WindowObjectRegistry::registerShared(QStringLiteral("objectSearchViewModel"), []() -> QObject* {
        return new ObjectSearchViewModel(QCoreServiceManager::Instance(), QCoreApplication::instance());
    });
}

// The "already running" dialog of a second instance; its event loop's
// result, or -1 when it cannot be shown.
int ShowAlreadyRunningDialog(QGuiApplication& app)
{
    QQmlApplicationEngine engine;
    for (const char* path : {"qrc:/", "qrc:/CorvaneStyle/", "qrc:/MediaController/", "qrc:/CorvaneLanguage/"})
        engine.addImportPath(QString::fromLatin1(path));
    engine.load(QUrl(QStringLiteral("qrc:/Qml/View/AlreadyRunningDialog.qml")));
    if (engine.rootObjects().isEmpty()) {
        CLOG_INFO(Service, "engine load failed");
        return -1;
    }
    return app.exec();
}

std::unique_ptr<Viewer::MultiWindowHandler> startFirstWindow()
{
    auto handler = std::make_unique<Viewer::MultiWindowHandler>();
    handler->initializeNewWindow(true);
    return handler;
}

} // namespace

int main(int argc, char** argv)
{
    // Whatever this process writes is its user's alone, from the first file on.
    Corvane::PrivateDataFiles::RestrictNewFilesToOwner();
    // Before any thread starts: local times then skip the zone file's look-up.
    Corvane::PinLocalTimeZone();
    CLOG_INFO(Service, "CORVANE VIEWER MAIN STARTS, PID={}", QCoreApplication::applicationPid());
    Corvane::VersionManager::Instance()->setZ4Support(0);

    // Qt derives the writable data locations from these names, so they are
    // set before anything asks for a path.
    QCoreApplication::setOrganizationName(QStringLiteral("Taldor Radovo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("taldor-radovo.example"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneViewer"));
    const QString version = QStringLiteral("1.05.00");
    // The data folder is the user's alone (0700), made so before anything
    // is written into it.
    Viewer::createDataFolder(Corvane::GetAppDocumentsPath());

    // The bridge owns the core service, which reads its own settings from the
    // data folder, opens the databases, starts its pools and connects the
    // registered devices.
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    const QPointer<Corvane::QLocalSettings> settings = bridge->Settings();
    Corvane::Media::DecoderManager* decoders = Corvane::Media::DecoderManager::instance();
    if (settings) {
        settings->loadSetting();
        bridge->ApplyLocalEventSettings();
        if (settings->useOpenGLES()) {
            qDebug() << "AA_UseOpenGLES";
            QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
        }
        if (decoders) {
            decoders->setUseHardwareDecoding(settings->useHwDecoding());
            decoders->setQsvChannelCount(settings->intelQuickSync());
            decoders->setCudaChannelCount(settings->nvidiaCuvid());
            decoders->setToolboxChannelCount(settings->videoToolbox());
        }
    }
    // Budgets the decoder manager lowers at run time go back to the file.
    if (decoders && settings) {
        QObject::connect(decoders, &Corvane::Media::DecoderManager::cudaChannelCountChanged, settings.data(),
                         &Corvane::QLocalSettings::saveCudaChannelCount);
        QObject::connect(decoders, &Corvane::Media::DecoderManager::qsvChannelCountChanged, settings.data(),
                         &Corvane::QLocalSettings::saveQsvChannelCount);
        QObject::connect(decoders, &Corvane::Media::DecoderManager::toolboxChannelCountChanged, settings.data(),
                         &Corvane::QLocalSettings::saveToolboxChannelCount);
    }
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    if (settings && settings->dpiPassThrough())
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.connections=false"));
    QCoreApplication::setApplicationVersion(version);

    Viewer::registerViewerTypes();
    RegisterProvidedTypes();
    Viewer::registerShellWindowObjects();

    Viewer::migrateDataLocation();
    Viewer::checkTaldorRadovoPathChanged();

    QtWebEngine::initialize();

    // A widget application: where the desktop offers no file dialogs of
    // its own (a plain window manager, a kiosk session), the file and
    // folder dialogs fall back to Qt's own instead of not opening.
    QApplication app(argc, argv);
    app.installEventFilter(new Corvane::FileDialogGuard(&app));
    Corvane::WindowsTestEventFilter eventFilter;
    app.installNativeEventFilter(&eventFilter);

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
    Viewer::tightenDataFolder(dataFolder);

    Viewer::chooseStartupLanguage(settings.data(), dataFolder);
    Viewer::setupFontFamily(app, Corvane::LanguageManager::getInstance()->language());

    QSharedMemory memory(Viewer::SingleInstance::sessionKey());
    QString status = QString::fromLatin1(Viewer::SingleInstance::StatusUnknown);
    switch (Viewer::decideStart(memory, status, restart, [] { QThread::sleep(1); })) {
    case Viewer::StartDecision::Proceed:
        break;
    case Viewer::StartDecision::RunRestartHelper: {
        CLOG_INFO(Service, "The program was not exited normally yet. Call ProcessModel::runRestartBatch.");
        Viewer::ProcessModel process;
        process.runRestartBatch();
        CLOG_INFO(Service, "After runRestartBatch return -1");
        return -1;
    }
    case Viewer::StartDecision::AlreadyRunning:
        return ShowAlreadyRunningDialog(app);
    }

    CLOG_DEBUG(Service, "OSSL_PROVIDER_set_default_search_path: {}",
               QCoreApplication::applicationDirPath().toStdString());
    OSSL_PROVIDER_set_default_search_path(nullptr, QCoreApplication::applicationDirPath().toLocal8Bit().constData());
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    if (!legacy) {
        // An installation that ships no provider beside the program uses
        // the system's: without it the partner's DDNS cannot be read.
        if (const char* system = OPENSSL_info(OPENSSL_INFO_MODULES_DIR)) {
            OSSL_PROVIDER_set_default_search_path(nullptr, system);
            legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        }
    }
    if (!legacy)
        CLOG_INFO(Service, "OSSL_PROVIDER_load(legacy) failed");
    OSSL_PROVIDER* defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    if (!defaultProvider)
        CLOG_INFO(Service, "OSSL_PROVIDER_load(default) failed");

    LogStartBanner(restart, disableFileLog);

    // The core's event e-mails take their settings, recipients and device
    // names from the bridge's object cache.
    Corvane::Core::EmailManager* email = Corvane::Core::EmailManager::Instance();
    if (email) {
        bridge->InstallEmailDataSource(*email);
        // Rule e-mails trust the same extra authorities as the test mail.
        if (bridge->Settings())
            email->SetCaCertificatesFile(bridge->Settings()->extraTrustedCaFile());
    }
    bridge->Start();
    // The newest firmware per model, for the screens that compare with it
    // (health monitoring, the maintenance page), fetched once after start.
    if (QDeviceUpdateManager* updates = bridge->DeviceUpdateManager())
        updates->fetchInBackground();
    // The media framework reaches the core only through this link; the
    // microphone sends the operator's talk audio to devices through it.
    auto mediaLink = std::make_shared<Corvane::Viewer::QCoreServiceMediaLink>(bridge);
    Corvane::Media::CorvaneMediaPlayer::setCoreLink(mediaLink); // live tiles open their channels through it
    // Automatic masks of the masking window follow their objects with it.
    Corvane::Media::CorvaneMediaPlayer::setTrackerFactory(
        [](QObject* parent) { return new Corvane::Media::CvAutoTracker(parent); });
    Corvane::Media::AudioInputManager::ensureInstance();
    if (Corvane::Media::AudioInputManager* microphone = Corvane::Media::AudioInputManager::instance())
        microphone->setCoreLink(mediaLink);
    // The decoders' key-frames-only mode, on and off, goes into the system
    // log, so that an operator can tell why the video moves in steps.
    if (decoders)
        decoders->setSystemLogSink(std::make_shared<Corvane::Viewer::BridgeSystemLogSink>(bridge));

    Viewer::writeSharedMemoryStatus(memory, QString::fromLatin1(Viewer::SingleInstance::StatusRunning));
    Viewer::writePidFile();

    std::unique_ptr<Viewer::MultiWindowHandler> windows = startFirstWindow();
#ifdef CORVANE_WITH_TEST_HOOK
    // Test builds only: the end-to-end tests' automation socket, when CORVANE_TEST_HOOK names one.
    if (Corvane::TestHook::startIfRequested(&app))
        Corvane::TestHook::TestHookCoreEvents::follow(bridge);
#endif
    const int exitCode = app.exec();
    // The windows closed by the exit are deleted before the core they use
    // stops.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CLOG_INFO(Service, "=========== Corvane Viewer STOP ============");
    Viewer::writeSharedMemoryStatus(memory, Viewer::exitStatusText(exitCode));
    // The microphone stops and the link goes before the bridge it leads to:
    // nothing may send through it while the core stops.
    if (Corvane::Media::AudioInputManager* microphone = Corvane::Media::AudioInputManager::instance()) {
        microphone->setEnable(false);
        microphone->setCoreLink(nullptr);
    }
    Corvane::Media::CorvaneMediaPlayer::setCoreLink(nullptr);
    if (decoders)
        decoders->setSystemLogSink(nullptr);
    mediaLink.reset();
    bridge->Stop();
    QCoreServiceManager::Release();
    if (email)
        email->SetDataSource({});
    if (legacy)
        OSSL_PROVIDER_unload(legacy);
    if (defaultProvider)
        OSSL_PROVIDER_unload(defaultProvider);
    if (exitCode == Viewer::RestartExitCode) {
        CLOG_INFO(Service, "===========Corvane Viewer RESTART=========== PID={}", QCoreApplication::applicationPid());
        Viewer::startRestartedProgram(QCoreApplication::arguments().value(0));
    }
    windows.reset();
    // A restart leaves the process with 0: the exit status keeps only 8
    // bits, and the new instance is already on its way.
    return exitCode == Viewer::RestartExitCode ? 0 : exitCode;
}
