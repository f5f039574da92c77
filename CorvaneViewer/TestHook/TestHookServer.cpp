#include "TestHookServer.h"

#include "TestHookSignals.h"

#include "TestHookCommands.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtGlobal>

#include <cstdio>

namespace Corvane::TestHook {

namespace {
// A request line longer than this is not a command; the connection goes.
constexpr qint64 kMaxLine = 1 << 20;
} // namespace

QObject* startIfRequested(QObject* parent)
{
    const QString socketPath = qEnvironmentVariable(SocketVariable);
    if (socketPath.isEmpty())
        return nullptr;
    auto* server = new TestHookServer(parent);
    if (!server->listen(socketPath)) {
        std::fprintf(stderr, "test hook: cannot listen on %s: %s\n", qPrintable(socketPath),
                     qPrintable(server->errorString()));
        delete server;
        return nullptr;
    }
    std::fprintf(stderr, "test hook: listening on %s\n", qPrintable(socketPath));
    TestHookSignals::start();
    return server;
}

TestHookServer::TestHookServer(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TestHookServer::onNewConnection);
}

bool TestHookServer::listen(const QString& socketPath)
{
    // A socket file left by an earlier run of the same test would block the
    // name; only the test that chose the path uses it.
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

QString TestHookServer::errorString() const
{
    return m_server->errorString();
}

void TestHookServer::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void TestHookServer::onReadyRead(QLocalSocket* socket)
{
    const QPointer<QLocalSocket> guard(socket);
    while (guard && socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxLine).trimmed();
        if (line.isEmpty())
            continue;
        QJsonParseError parseError{};
        const QJsonDocument request = QJsonDocument::fromJson(line, &parseError);
        QJsonObject reply;
        if (parseError.error != QJsonParseError::NoError || !request.isObject()) {
            reply = {{"ok", false}, {"error", QStringLiteral("not a JSON object: ") + parseError.errorString()}};
        } else {
            // A command may run nested event loops (input delivery); the
            // socket can go meanwhile.
            reply = TestHookCommands::run(request.object());
        }
        if (!guard)
            return;
        socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
        socket->flush();
    }
    if (guard && socket->bytesAvailable() > kMaxLine)
        socket->abort();
}

} // namespace Corvane::TestHook
