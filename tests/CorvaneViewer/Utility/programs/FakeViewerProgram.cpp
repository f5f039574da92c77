// Stands in for the viewer where a test needs a process of the viewer's
// name: appends "<pid> <arguments>" to "started.txt" beside its executable,
// then waits up to a minute (until it is ended).

#include <QCoreApplication>
#include <QFile>
#include <QThread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile log(QCoreApplication::applicationDirPath() + QStringLiteral("/started.txt"));
    if (log.open(QIODevice::Append)) {
        QStringList args = app.arguments();
        args.removeFirst();
        log.write(QByteArray::number(QCoreApplication::applicationPid()) + ' ' + args.join(' ').toUtf8() + '\n');
        log.close();
    }
    for (int i = 0; i < 600; ++i)
        QThread::msleep(100);
    return 0;
}
