#include "WindowObjectRegistry.h"

#include <QHash>
#include <QPointer>

namespace Corvane::Viewer {

namespace {

struct Registry
{
    QHash<QString, WindowObjectRegistry::SharedProvider> shared;
    QHash<QString, QPointer<QObject>> made;
    QHash<QString, WindowObjectRegistry::WindowProvider> perWindow;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void WindowObjectRegistry::registerShared(const QString& name, SharedProvider provider)
{
    registry().shared.insert(name, std::move(provider));
    registry().made.remove(name);
}

void WindowObjectRegistry::registerPerWindow(const QString& name, WindowProvider provider)
{
    registry().perWindow.insert(name, std::move(provider));
}

void WindowObjectRegistry::clear()
{
    registry().shared.clear();
    registry().made.clear();
    registry().perWindow.clear();
}

QObject* WindowObjectRegistry::shared(const QString& name)
{
    Registry& r = registry();
    const auto made = r.made.constFind(name);
    if (made != r.made.constEnd() && made.value())
        return made.value();
    const auto provider = r.shared.constFind(name);
    if (provider == r.shared.constEnd() || !provider.value())
        return nullptr;
    QObject* object = provider.value()();
    r.made.insert(name, object);
    return object;
}

QObject* WindowObjectRegistry::createForWindow(const QString& name, QObject* window)
{
    const auto provider = registry().perWindow.constFind(name);
    if (provider == registry().perWindow.constEnd() || !provider.value())
        return nullptr;
    return provider.value()(window);
}

} // namespace Corvane::Viewer
