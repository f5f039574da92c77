#include "PlayerStartup.h"

#include "Define/DefineQmlRegistration.h"
#include "MainViewModel.h"
#include "MediaControllerRegistration.h"
#include "Settings/SettingsFileGuard.h"
#include "Utility/PathUtility.h"
#include "ViewingGridRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QSurfaceFormat>
#include <QUrl>
#include <QVariant>
#include <QtGlobal>
#include <QtQml>

// Q_INIT_RESOURCE must run outside any namespace.
static void initPlayerResources()
{
    Q_INIT_RESOURCE(player);
}

namespace Corvane::Player {

namespace {

// One switch: the stored value as QVariant reads it ("", "0" and "false"
// are false), or the default written back when the key is missing.
void readOrWrite(QSettings& settings, const QString& key, bool& value)
{
    if (settings.contains(key))
        value = settings.value(key).toBool();
    else
        settings.setValue(key, value);
}

} // namespace

QString playerSettingsPath()
{
    return GetAppDocumentsPath() + QStringLiteral("/player_settings.ini");
}

void loadLocalSettings(bool& useOpenGLES, bool& dpiPassThrough)
{
    loadLocalSettings(playerSettingsPath(), useOpenGLES, dpiPassThrough);
}

void loadLocalSettings(const QString& iniPath, bool& useOpenGLES, bool& dpiPassThrough)
{
    // The player stores no serialised values, and Qt would deserialise one
    // of any type the file names: such a file is kept aside for a person to
    // look at, and the player starts with the defaults in a new file.
    const QString unsafe = SettingsFileGuard().fileProblem(iniPath);
    if (!unsafe.isEmpty()) {
        const QString keptAs = iniPath + QStringLiteral(".damaged");
        QFile::remove(keptAs);
        const bool moved = QFile::rename(iniPath, keptAs);
        qWarning("The settings file %s is damaged (%s); %s %s. The default settings are used.",
                 qUtf8Printable(QDir::toNativeSeparators(iniPath)), qUtf8Printable(unsafe),
                 moved ? "it was kept as" : "it could not be moved to", qUtf8Printable(QDir::toNativeSeparators(keptAs)));
        if (!moved)
            return;
    }
    QSettings settings(iniPath, QSettings::IniFormat);
    // A file that is there but cannot be read is the user's hand edit:
    // the defaults apply and the file is not rewritten.
    if (settings.status() != QSettings::NoError)
        return;
    settings.beginGroup(QStringLiteral("Main"));
    readOrWrite(settings, QStringLiteral("UseOpenGLES"), useOpenGLES);
    readOrWrite(settings, QStringLiteral("DpiPassThrough"), dpiPassThrough);
    settings.endGroup();
    settings.sync();
    if (QFile::exists(iniPath))
        QFile::setPermissions(iniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString mediaFolderFromArguments(const QStringList& arguments)
{
    const QString prefix = QStringLiteral("filepath=");
    QString folder;
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix))
            folder = argument.mid(prefix.size());
    }
    return folder;
}

QString buildDateText(const char* compilerDate)
{
    return QString::fromLatin1(compilerDate).simplified();
}

void selectWindowSurfaceFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    QSurfaceFormat::setDefaultFormat(format);
}

bool prefersSoftwareScene(bool useOpenGLES, bool rendererChosen, bool graphicsDevice)
{
    return !useOpenGLES && !rendererChosen && !graphicsDevice;
}

namespace {

// A render or card node of the kernel's graphics devices that this user may
// open: without one, Mesa draws OpenGL in software.
bool haveGraphicsDevice()
{
#ifdef Q_OS_LINUX
    const QDir dri(QStringLiteral("/dev/dri"));
    const QStringList nodes =
        dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System | QDir::Files);
    for (const QString& node : nodes) {
        const QFileInfo info(dri.filePath(node));
        if (info.isReadable() && info.isWritable())
            return true;
    }
    return false;
#else
    return true;
#endif
}

} // namespace

bool selectSceneGraph(bool useOpenGLES)
{
    const bool chosen = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QMLSCENE_DEVICE");
    if (!prefersSoftwareScene(useOpenGLES, chosen, haveGraphicsDevice()))
        return false;
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    return true;
}

void createDataFolder(const QString& folder)
{
    if (folder.isEmpty() || QDir(folder).exists())
        return;
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void registerPlayerTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    initPlayerResources();
    CorvaneViewerDefine::RegisterDefineQmlTypesFirst();
    Media::RegisterViewingGridTypes();
    CorvaneViewerDefine::RegisterDefineQmlTypesRest();
    Media::RegisterMediaControllerTypes();
    constexpr const char* uri = "CorvanePlayer";
    qmlRegisterUncreatableType<MainViewModel>(uri, 1, 0, "MainViewModel",
                                              QStringLiteral("the player's main view model is a context property"));
    qRegisterMetaType<MainViewModel::ViewerMode>("MainViewModel::ViewerMode");
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/CorvaneLinguist.qml")), uri, 1, 0, "CorvaneLinguist");
}

} // namespace Corvane::Player
