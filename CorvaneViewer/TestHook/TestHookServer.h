#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace Corvane::TestHook {

// The environment variable that names the hook's socket (a path).
inline constexpr const char* SocketVariable = "CORVANE_TEST_HOOK";

// Starts the hook when CORVANE_TEST_HOOK names a socket path; otherwise
// creates nothing and returns null. The server is a child of `parent` (the
// application), so it lives as long as the event loop. GUI thread only.
QObject* startIfRequested(QObject* parent);

// The hook's socket: one JSON object per line in, one JSON object per line
// out ({"ok": true, ...} or {"ok": false, "error": "..."}), answered in
// order on the GUI thread. Only the user that runs the program may connect.
class TestHookServer : public QObject
{
    Q_OBJECT

public:
    explicit TestHookServer(QObject* parent = nullptr);
    bool listen(const QString& socketPath);
    QString errorString() const;

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QLocalServer* m_server;
};

} // namespace Corvane::TestHook
