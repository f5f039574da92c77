#include "BasicAuthServer.h"

#include <QTcpSocket>

namespace GridTest {

BasicAuthServer::BasicAuthServer(QByteArray user, QByteArray password)
    : m_expected("Basic " + (user + ':' + password).toBase64())
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &BasicAuthServer::onConnection);
}

void BasicAuthServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray& buffer = *reinterpret_cast<QByteArray*>(socket->property("buffer").value<void*>());
            buffer += socket->readAll();
            while (true) {
                const int end = buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = buffer.left(end);
                buffer.remove(0, end + 4);
                QByteArray authorization;
                for (const QByteArray& line : head.split('\n')) {
                    const QByteArray trimmed = line.trimmed();
                    if (trimmed.toLower().startsWith("authorization:"))
                        authorization = trimmed.mid(14).trimmed();
                }
                if (!head.startsWith("GET / ")) {
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                    continue;
                }
                if (!authorization.isEmpty())
                    m_authorizations << authorization;
                if (authorization == m_expected) {
                    const QByteArray body = "<html><body style='background:#00ff00'>camera page</body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    ++m_pagesServed;
                } else {
                    const QByteArray body = "denied";
                    socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cams\"\r\n"
                                  "Content-Type: text/plain\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                }
            }
        });
        auto* buffer = new QByteArray;
        socket->setProperty("buffer", QVariant::fromValue<void*>(buffer));
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
    }
}

} // namespace GridTest
