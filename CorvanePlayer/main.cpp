// The stand-alone player: plays exported and ordinary media files of one
// folder, with no core service, login, database or device.

#include "Controller/ControllerManager.h"
#include "DecoderManager/DecoderManager.h"
#include "DummyLoginViewModel.h"
#include "DummyUserGroupModel.h"
#include "FontSetup.h"
#include "LanguageResources.h"
#include "Locale/LanguageManager.h"
#include "Locale/QLocaleManager.h"
#include "Log.h"
#include "Logging/LoggerSetup.h"
#include "MainViewModel.h"
#include "PlayerStartup.h"
#include "PosMetaManager.h"
#include "Resource/ResourceViewModel.h"
#include "AudioOutputManager.h"
#include "Utility/LogoManager.h"
#include "Utility/PathUtility.h"
#include "Utility/PrivateDataFiles.h"
#include "Utility/VersionManager.h"
#include "FileDialogGuard.h"
#include "WindowsTestEventFilter.h"
#ifdef CORVANE_WITH_TEST_HOOK
#include "TestHookServer.h"
#endif

#include <Locale/LocalTimeZone.h>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QApplication>
#include <QGuiApplication>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <memory>
#include <string>

using Corvane::LogTag::None;
namespace Player = Corvane::Player;

namespace {

QString currentLanguageName(const Corvane::LanguageManager& languages)
{
    const QString name = languages.getCurrentLanguageString();
    return name.isEmpty() ? QStringLiteral("English-USA") : name;
}

} // namespace

int main(int argc, char** argv)
{
    // Whatever this process writes is its user's alone, from the first file on.
    Corvane::PrivateDataFiles::RestrictNewFilesToOwner();
    // Before any thread starts: local times then skip the zone file's look-up.
    Corvane::PinLocalTimeZone();
    // Qt derives the data folder from these names, so they come first.
    QCoreApplication::setOrganizationName(QStringLiteral("Taldor Radovo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("taldor-radovo.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvane Player"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.01.00"));
    Player::createDataFolder(Corvane::GetAppDocumentsPath());

    bool useOpenGLES = false;
    bool dpiPassThrough = true;
    Player::loadLocalSettings(useOpenGLES, dpiPassThrough);
    qDebug() << "loadLocalSettings() useOpenGLES:" << useOpenGLES << " dpiPassThrough:" << dpiPassThrough;
    if (useOpenGLES)
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    if (dpiPassThrough)
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    Player::selectWindowSurfaceFormat();
    Player::selectSceneGraph(useOpenGLES);

    // A widget application: where the desktop offers no file dialogs of
    // its own (a plain window manager, a kiosk session), the file and
    // folder dialogs fall back to Qt's own instead of not opening.
    auto app = std::make_unique<QApplication>(argc, argv);
    app->installEventFilter(new Corvane::FileDialogGuard(app.get()));
    Corvane::WindowsTestEventFilter eventFilter;
    app->installNativeEventFilter(&eventFilter);

    const QString mediaFolder = Player::mediaFolderFromArguments(QCoreApplication::arguments());

    const std::string logFolder =
        QDir::toNativeSeparators(Corvane::GetAppDocumentsPath() + QStringLiteral("/logs")).toLocal8Bit().toStdString();
    // The player always logs to files: it has no switch to turn them off.
    Corvane::installQtMessageHandler(logFolder, false);
    CLOG_INFO(None, "filePath:{}", mediaFolder.toStdString());

    // The language follows the system locale on every start.
    Corvane::Viewer::initLanguageResources();
    auto languageManager = std::make_unique<Corvane::LanguageManager>();
    languageManager->selectSystemLanguage();
    Corvane::QLocaleManager::getInstance()->setLocale(currentLanguageName(*languageManager));
    Corvane::initFontResources();
    Corvane::setupFontFamily(*app, languageManager->language());

    // Texts are drawn from the font's own glyphs rather than distance
    // fields: software GL shades every text pixel on every frame, and a
    // distance field's shader costs several times a plain glyph's.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    auto engine = std::make_unique<QQmlApplicationEngine>();
    Corvane::LanguageManager* languages = languageManager.get();
    QQmlApplicationEngine* qmlEngine = engine.get();
    QGuiApplication* application = app.get();
    // Queued: the new texts are applied from the event loop, never inside
    // the setter that announced the change.
    QObject::connect(
        languages, &Corvane::LanguageManager::languageChanged, application,
        [languages, qmlEngine, application] {
            Corvane::QLocaleManager::getInstance()->setLocale(currentLanguageName(*languages));
            Corvane::setupFontFamily(*application, languages->language());
            qmlEngine->retranslate();
        },
        Qt::QueuedConnection);
    for (const char* path : {"qrc:/", "qrc:/CorvaneStyle/", "qrc:/MediaController/", "qrc:/CorvaneLanguage/"})
        engine->addImportPath(QString::fromLatin1(path));

    Player::registerPlayerTypes();

    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("languageManager"), languages);
    context->setContextProperty(QStringLiteral("localeManager"), Corvane::QLocaleManager::getInstance());
    context->setContextProperty(QStringLiteral("versionManager"), Corvane::VersionManager::Instance());

    // Hardware decoding stays off until the user ticks it in the setup
    // pop-up; the choice is not stored.
    Corvane::Media::DecoderManager* decoders = Corvane::Media::DecoderManager::instance();
    decoders->setUseHardwareDecoding(false);
    decoders->setQsvChannelCount(8);
    decoders->setCudaChannelCount(16);
    decoders->setToolboxChannelCount(0);
    context->setContextProperty(QStringLiteral("decoderManager"), decoders);

    Player::MainViewModel::getInstance()->setBuildDate(Player::buildDateText(__DATE__));
    context->setContextProperty(QStringLiteral("mainViewModel"), Player::MainViewModel::getInstance());

    auto resourceViewModel = std::make_unique<Player::ResourceViewModel>();
    resourceViewModel->initializeMediaFolder(mediaFolder);
    context->setContextProperty(QStringLiteral("resourceViewModel"), resourceViewModel.get());

    auto userGroupModel = std::make_unique<Player::DummyUserGroupModel>();
    auto loginViewModel = std::make_unique<Player::DummyLoginViewModel>();
    context->setContextProperty(QStringLiteral("userGroupModel"), userGroupModel.get());
    context->setContextProperty(QStringLiteral("loginViewModel"), loginViewModel.get());

    Corvane::Media::AudioOutputManager::ensureInstance();
    context->setContextProperty(QStringLiteral("gAudioManager"), Corvane::Media::AudioOutputManager::instance());
    // The till text of the file being played, under the name the viewer's
    // windows give it.
    context->setContextProperty(QStringLiteral("gPosMetaManager"), Corvane::Media::PosMetaManager::instance());
    // The same keyboard manager as the viewer's; nothing here sets its
    // use-controller flag, so its thread never opens a device.
    context->setContextProperty(QStringLiteral("gControllerManager"), Corvane::Media::ControllerManager::instance());
    context->setContextProperty(QStringLiteral("logoManager"), Corvane::LogoManager::instance());

    const QUrl mainWindow(QStringLiteral("qrc:/MainWindow.qml"));
    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreated, application,
        [mainWindow](QObject* object, const QUrl& url) {
            if (!object && url == mainWindow)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    engine->load(mainWindow);
#ifdef CORVANE_WITH_TEST_HOOK
    // Test builds only: the end-to-end tests' automation socket, when CORVANE_TEST_HOOK names one.
    Corvane::TestHook::startIfRequested(application);
#endif
    const int exitCode = app->exec();

    loginViewModel.reset();
    userGroupModel.reset();
    engine.reset();
    resourceViewModel.reset();
    languageManager.reset();
    app.reset();
    return exitCode;
}
