/*
 * Drives the running program from a test over a socket, with one line of JSON for each command and
 * one for its reply. The calls are blocking: send() writes a command and waits for the answer, and
 * the input and property methods build their command and pass it through send(). ok() turns a
 * reply into a bool and keeps its error text for lastError(). connectTo() has to succeed first;
 * without a connection send() answers with a failed reply instead of waiting. waitFor() repeats a
 * look until it succeeds, for whatever the program does with a delay.
 */
#include "HookClient.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>

namespace CorvaneTest {

bool HookClient::connectTo(const QString& socketPath, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    // The program may still be starting, so failed attempts are repeated. The time is checked only
    // between attempts, each of which can take up to a second, so the call may run somewhat past
    // the timeout.
    while (timer.elapsed() < timeout.count()) {
        m_socket.connectToServer(socketPath);
        if (m_socket.waitForConnected(1000))
            return true;
        // Resets the socket, so that the next connectToServer() starts from an unconnected state.
        m_socket.abort();
        QThread::msleep(100);
    }
    m_lastError = QStringLiteral("the hook did not listen on ") + socketPath;
    return false;
}

void HookClient::disconnect()
{
    m_socket.abort();
}

QJsonObject HookClient::send(const QJsonObject& command, std::chrono::milliseconds timeout)
{
    if (!connected())
        return {{"ok", false}, {"error", "not connected"}};
    // Compact JSON contains no raw line break, so the added newline marks the end of the command.
    m_socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_socket.flush();
    QElapsedTimer timer;
    timer.start();
    // Data may arrive in pieces; only a complete line ends the wait.
    while (!m_socket.canReadLine()) {
        const qint64 left = timeout.count() - timer.elapsed();
        if (left <= 0 || !connected())
            return {{"ok", false}, {"error", "no reply to " + command.value("cmd").toString()}};
        // Waits in slices of at most 500 ms, so a lost connection is noticed early. With 1200 ms
        // left and no data, the slices are 500, 500 and about 200.
        m_socket.waitForReadyRead(static_cast<int>(qMin<qint64>(left, 500)));
    }
    const QJsonDocument reply = QJsonDocument::fromJson(m_socket.readLine());
    if (!reply.isObject())
        return {{"ok", false}, {"error", "a reply that is not JSON"}};
    return reply.object();
}

bool HookClient::ok(const QJsonObject& reply)
{
    if (reply.value("ok").toBool())
        return true;
    m_lastError = reply.value("error").toString();
    return false;
}

bool HookClient::click(const QString& name, const QJsonObject& extra)
{
    QJsonObject command = extra;
    command.insert("cmd", "click");
    command.insert("name", name);
    return ok(send(command));
}

namespace {

// "cmd" and "name" are inserted after the extra fields, so they replace entries of the same key
// there.
QJsonObject Command(const char* cmd, const QString& name, const QJsonObject& extra)
{
    QJsonObject command = extra;
    command.insert("cmd", cmd);
    command.insert("name", name);
    return command;
}

} // namespace

bool HookClient::type(const QString& name, const QString& text, const QJsonObject& extra)
{
    QJsonObject command = Command("type", name, extra);
    command.insert("text", text);
    return ok(send(command));
}

bool HookClient::key(const QString& name, const QString& key, const QJsonObject& extra)
{
    QJsonObject command = Command("key", name, extra);
    command.insert("key", key);
    return ok(send(command));
}

bool HookClient::retype(const QString& name, const QString& text, const QJsonObject& extra)
{
    if (!key(name, QStringLiteral("Ctrl+A"), extra))
        return false;
    // Typing replaces the selected text. An empty text would type nothing and leave the old
    // content, so Delete removes it instead.
    return text.isEmpty() ? key(name, QStringLiteral("Delete"), extra) : type(name, text, extra);
}

bool HookClient::clickText(const QString& name, const QString& text, const QJsonObject& extra)
{
    QJsonObject command = Command("click", name, extra);
    command.insert("withText", text);
    // The entry may be laid out a frame after its list opened.
    return waitFor([&] { return ok(send(command)); }, std::chrono::seconds(5));
}

bool HookClient::choose(const QString& name, const QString& text, const QJsonObject& extra)
{
    // With the entry already current, the list is not opened at all.
    if (get(name, QStringLiteral("currentText")).toString() == text)
        return true;
    return click(name, extra) && clickText(name, text, extra)
           && waitFor([&] { return get(name, QStringLiteral("currentText")).toString() == text; },
                      std::chrono::seconds(5));
}

bool HookClient::wheel(const QString& name, int angle, const QJsonObject& extra)
{
    QJsonObject command = Command("wheel", name, extra);
    command.insert("angle", angle);
    return ok(send(command));
}

bool HookClient::set(const QString& name, const QString& property, const QJsonValue& value)
{
    return ok(send({{"cmd", "set"}, {"name", name}, {"property", property}, {"value", value}}));
}

QJsonValue HookClient::get(const QString& name, const QString& property)
{
    const QJsonObject reply = send({{"cmd", "get"}, {"name", name}, {"property", property}});
    // Undefined marks a failed read. Callers that convert it directly get an empty string or 0, so
    // a check that accepts those can't tell a failure from a real value.
    return ok(reply) ? reply.value("value") : QJsonValue(QJsonValue::Undefined);
}

QJsonValue HookClient::windowProperty(const QString& property)
{
    const QJsonObject reply = send({{"cmd", "get"}, {"property", property}});
    return ok(reply) ? reply.value("value") : QJsonValue(QJsonValue::Undefined);
}

bool HookClient::shown(const QString& name)
{
    const QJsonObject reply = send({{"cmd", "find"}, {"name", name}});
    // Absent fields read as false, so a failed command also counts as not shown.
    return reply.value("found").toBool() && reply.value("visible").toBool();
}

bool HookClient::grab(const QString& path)
{
    return ok(send({{"cmd", "grab"}, {"path", path}}));
}

bool HookClient::chooseInFileDialog(const QString& path, bool folders, std::chrono::milliseconds timeout)
{
    QJsonObject shown;
    // Keeps the reply that reported the open dialog, so its "folders" field can be checked below
    // without asking again.
    if (!waitFor([&] { return (shown = send({{"cmd", "fileDialog"}})).value("open").toBool(); }, timeout)) {
        m_lastError = QStringLiteral("no file dialog opened");
        return false;
    }
    // Checked before the path is sent, so a dialog of the wrong kind is left unanswered.
    if (shown.value("folders").toBool() != folders) {
        m_lastError = folders ? QStringLiteral("the dialog chooses files") : QStringLiteral("the dialog chooses folders");
        return false;
    }
    return ok(send({{"cmd", "fileDialog"}, {"choose", path}}));
}

bool HookClient::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    // Each look asks the program to search its windows' items: often at
    // first, for what follows a click at once, then less often, so a long
    // wait does not keep the program busy answering.
    while (!done()) {
        // Tested only after a failed look, so the condition is tried at least once, even with a
        // zero timeout. A slow look can stretch the wait beyond the limit.
        if (timer.elapsed() > timeout.count())
            return false;
        QThread::msleep(timer.elapsed() < 1000 ? 50 : 150);
    }
    return true;
}

} // namespace CorvaneTest
