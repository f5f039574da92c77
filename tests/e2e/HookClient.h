#pragma once
// The test's end of the viewer's automation hook (CorvaneViewer/TestHook):
// one JSON command per line over a local socket, one reply per line.

#include <QJsonObject>
#include <QJsonValue>
#include <QLocalSocket>
#include <QString>

#include <chrono>
#include <functional>

namespace CorvaneTest {

class HookClient
{
public:
    // Connects to the socket, retrying until the program listens or the
    // timeout passes.
    bool connectTo(const QString& socketPath, std::chrono::milliseconds timeout);
    void disconnect();
    bool connected() const { return m_socket.state() == QLocalSocket::ConnectedState; }

    // Sends a command and waits for its reply; on a lost connection or no
    // reply in time: {"ok": false, "error": ...}.
    QJsonObject send(const QJsonObject& command, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Shortcuts over send; each reply's "error" lands in lastError().
    // `extra`: more of the command ("window", "index", "x", "y", "modifiers" ...).
    bool click(const QString& name, const QJsonObject& extra = {});
    bool type(const QString& name, const QString& text, const QJsonObject& extra = {});
    bool key(const QString& name, const QString& key, const QJsonObject& extra = {});
    // Replaces a text field's text as an operator does: selects it all
    // (Ctrl+A) and types over it; an empty text deletes it.
    bool retype(const QString& name, const QString& text, const QJsonObject& extra = {});
    // Clicks the entry showing `text` at or below `name` (a combo box's
    // list, a menu), once it is shown.
    bool clickText(const QString& name, const QString& text, const QJsonObject& extra = {});
    // Opens the combo box `name` with a click and picks its entry `text`.
    bool choose(const QString& name, const QString& text, const QJsonObject& extra = {});
    // Turns the wheel over `name` by `angle` (120 a notch, positive away
    // from the user).
    bool wheel(const QString& name, int angle, const QJsonObject& extra = {});
    // Waits for the program's file dialog, checks that it picks folders or
    // files as `folders` says, types `path` into it and accepts it.
    bool chooseInFileDialog(const QString& path, bool folders,
                            std::chrono::milliseconds timeout = std::chrono::seconds(15));
    bool set(const QString& name, const QString& property, const QJsonValue& value);
    QJsonValue get(const QString& name, const QString& property);
    // A property of the window itself (its root document).
    QJsonValue windowProperty(const QString& property);
    bool shown(const QString& name);
    bool grab(const QString& path);
    // Polls `done` every 50 ms until it holds or the timeout passes.
    static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    const QString& lastError() const { return m_lastError; }

private:
    bool ok(const QJsonObject& reply);

    QLocalSocket m_socket;
    QString m_lastError;
};

} // namespace CorvaneTest
