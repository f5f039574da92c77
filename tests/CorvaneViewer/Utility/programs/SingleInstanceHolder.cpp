// Holds the single-instance segment of the key given as first argument, as
// a running viewer does: creates it, writes the status (second argument,
// default "Running"), prints "ready" and waits until it is killed. The key
// "--session" stands for the key of the user, as the program takes it;
// "taken" means another instance holds that segment.

#include "SingleInstance.h"

#include <QCoreApplication>
#include <QSharedMemory>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    QSharedMemory memory(args.at(1) == QLatin1String("--session") ? Corvane::Viewer::SingleInstance::sessionKey()
                                                                    : args.at(1));
    QString status = QStringLiteral("Unknown");
    if (Corvane::Viewer::checkRunning(memory, status)) {
        std::printf("taken\n");
        std::fflush(stdout);
        return 1;
    }
    Corvane::Viewer::writeSharedMemoryStatus(memory, args.value(2, QStringLiteral("Running")));
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < 600; ++i)
        QThread::msleep(100);
    return 0;
}
