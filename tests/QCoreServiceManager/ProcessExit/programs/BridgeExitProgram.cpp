// The process-wide bridge with its real core, in the data folder that
// "public" names, ended without QCoreServiceManager::Release():
//   exit-from-event-loop    starts the core, then calls exit(0) from the
//                           event loop, as a library or the platform plugin
//                           does when it gives up
//   return-without-release  returns from main with the core never started,
//                           as the viewer does when another instance runs
// The bridge is made before the loggers, as in the viewer.

#include "QCoreServiceManager.h"

#include <Logging/LoggerSetup.h>
#include <Utility/PathUtility.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* how = argc > 1 ? argv[1] : "";
    QCoreServiceManager* bridge = QCoreServiceManager::Instance();
    Corvane::initializeLogger((Corvane::GetAppDocumentsPath() + QStringLiteral("/logs")).toStdString(), false);
    if (!std::strcmp(how, "exit-from-event-loop")) {
        bridge->Start();
        QTimer::singleShot(0, [] { std::exit(0); });
        return QCoreApplication::exec();
    }
    if (!std::strcmp(how, "return-without-release"))
        return 0;
    return 2;
}
