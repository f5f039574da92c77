#include "HostEngine.h"

#include "WindowObjectRegistry.h"

#include "DecoderManager/DecoderManager.h"
#include "Locale/LanguageManager.h"
#include "Locale/QLocaleManager.h"
#include "Utility/FilePathConveter.h"
#include "Utility/LogoManager.h"
#include "Utility/VersionManager.h"

#include <QDebug>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>
#include <QWindow>

namespace Corvane::Viewer {

namespace {

// Objects of the common library and the media framework exist in every
// build; everything else comes from the registry.
QObject* sharedObject(const QString& name)
{
    if (name == QLatin1String("languageManager"))
        return LanguageManager::getInstance();
    if (name == QLatin1String("localeManager"))
        return QLocaleManager::getInstance();
    if (name == QLatin1String("versionManager"))
        return VersionManager::Instance();
    if (name == QLatin1String("logoManager"))
        return LogoManager::instance();
    if (name == QLatin1String("filePathConveter"))
        return FilePathConveter::instance();
    if (name == QLatin1String("decoderManager"))
        return Media::DecoderManager::instance();
    return WindowObjectRegistry::shared(name);
}

} // namespace

HostEngine::HostEngine()
    : m_engine(std::make_unique<QQmlApplicationEngine>())
{
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

HostEngine::~HostEngine()
{
    // The documents go before the engine that made them.
    const QList<QObject*> roots = m_engine->rootObjects();
    for (QObject* root : roots)
        delete root;
}

void HostEngine::publishShared(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        publish(name, sharedObject(QString::fromLatin1(name)));
}

void HostEngine::publish(const char* name, QObject* object)
{
    m_engine->rootContext()->setContextProperty(QString::fromLatin1(name), object);
}

void HostEngine::loadRoot(const QString& url)
{
    const QString resource = QStringLiteral(":") + QUrl(url).path();
    if (!QFile::exists(resource)) {
        qDebug() << "HostEngine: no document" << url;
        return;
    }
    m_engine->load(QUrl(url));
}

} // namespace Corvane::Viewer

namespace Corvane::Viewer {

void HostEngine::closeWindows()
{
    const QList<QObject*> roots = m_engine->rootObjects();
    for (QObject* root : roots) {
        if (auto* window = qobject_cast<QWindow*>(root))
            window->close();
        // A document whose root is an item holds its windows as children.
        const QList<QWindow*> held = root->findChildren<QWindow*>();
        for (QWindow* window : held)
            window->close();
    }
}

} // namespace Corvane::Viewer
