#include "TabMenuModel.h"
#include "ShellRegistration.h"

#include "EventListModel.h"
#include "EventModel.h"
#include "LayoutTabListModel.h"
#include "LayoutTabModel.h"
#include "MainViewModel.h"
#include "SequenceAddViewModel.h"
#include "ShellTexts.h"
#include "WebpageAddViewModel.h"
#include "ViewerRequest.h"

#include <QtQml>

// A static library's resources are linked in only when named.
static void InitShellResources()
{
    Q_INIT_RESOURCE(corvane_shell_views);
    Q_INIT_RESOURCE(layout_tab_views);
}

void RegisterShellQmlTypes()
{
    InitShellResources();
    qRegisterMetaType<CorvaneViewerDefine::ViewerRequestSharedPtr>("CorvaneViewerDefine::ViewerRequestSharedPtr");
    qRegisterMetaType<MainViewModel::ViewerMode>("MainViewModel::ViewerMode");
    qmlRegisterUncreatableType<MainViewModel>("CorvaneMediaFramework", 1, 0, "MainViewModel",
                                              QStringLiteral("each window owns its own"));
    qmlRegisterType<Corvane::Viewer::TabMenuModel>("Corvane.Shell", 1, 0, "TabMenuModel");
    qmlRegisterUncreatableType<LayoutTabListModel>("Corvane.Shell", 1, 0, "LayoutTabListModel",
                                                   QStringLiteral("owned by the layout navigation"));
    qmlRegisterUncreatableType<LayoutTabModel>("Corvane.Shell", 1, 0, "LayoutTabModel",
                                               QStringLiteral("owned by its tab list"));
    qmlRegisterUncreatableType<SequenceListModel>("Corvane.Shell", 1, 0, "SequenceListModel",
                                                  QStringLiteral("owned by the sequence editor"));
    qmlRegisterUncreatableType<SequenceAddViewModel>("Corvane.Shell", 1, 0, "SequenceAddViewModel",
                                                     QStringLiteral("published as sequenceAddViewModel"));
    qmlRegisterUncreatableType<WebpageAddViewModel>("Corvane.Shell", 1, 0, "WebpageAddViewModel",
                                                    QStringLiteral("published as webpageAddViewModel"));
    qmlRegisterUncreatableType<EventListModel>("Corvane.Shell", 1, 0, "EventListModel",
                                               QStringLiteral("owned by its view model"));
    qmlRegisterUncreatableType<EventModel>("Corvane.Shell", 1, 0, "EventModel", QStringLiteral("owned by its list"));
    qmlRegisterSingletonType<ShellTexts>("Corvane.Shell", 1, 0, "ShellTexts",
                                         [](QQmlEngine*, QJSEngine*) -> QObject* { return new ShellTexts(); });
}
