/*
 * Makes the menu types known to QML, once per process: the first call sets up the compiled-in
 * resources and registers the types, and later calls return at once.
 */
#include "MenuRegistration.h"

#include "MenuModel.h"

#include <QString>
#include <QUrl>
#include <QtQml>

// Q_INIT_RESOURCE must run outside any namespace.
static void initMenuResources()
{
    Q_INIT_RESOURCE(Menu);
}

namespace Corvane::Media {

void RegisterMenuTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    initMenuResources();
    constexpr const char* uri = "CorvaneMediaFramework";
    // QML can name this type and its roles but not create one.
    qmlRegisterUncreatableType<MenuModel>(uri, 1, 0, "MenuModel", QStringLiteral("a menu's own model makes it"));
    for (const char* name : {"ModelMenu", "ModelButtonRow"})
        qmlRegisterType(QUrl(QStringLiteral("qrc:/CorvaneMenu/%1.qml").arg(QLatin1String(name))), uri, 1, 0, name);
}

} // namespace Corvane::Media
