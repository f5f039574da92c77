#pragma once

// A tiny HTTP server on 127.0.0.1 that asks for Basic authentication and
// serves a page once the expected credentials arrive; it remembers every
// Authorization header it saw.

#include <QByteArray>
#include <QList>
#include <QTcpServer>

namespace GridTest {

class BasicAuthServer : public QObject
{
    Q_OBJECT
public:
    BasicAuthServer(QByteArray user, QByteArray password);

    quint16 port() const { return m_server.serverPort(); }
    const QList<QByteArray>& authorizations() const { return m_authorizations; }
    int pagesServed() const { return m_pagesServed; }

private:
    void onConnection();

    QTcpServer m_server;
    QByteArray m_expected;
    QList<QByteArray> m_authorizations;
    int m_pagesServed = 0;
};

} // namespace GridTest
