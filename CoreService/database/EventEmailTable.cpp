/*
 * Keeps the settings for sending event mail in one SQLite table and turns them into a shared
 * record and back. The password is enciphered on Save and deciphered on Get; the other fields are
 * stored as given. The connection is borrowed, and the table must exist before Get, Save or Remove
 * is called.
 */
#include "EventEmailTable.h"

#include "ManagementTableSupport.h"

#include <Crypto/AesCipher.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kEventEmailTableName = QStringLiteral("T_EMAIL");
const QString kEventEmailTableCreate = QStringLiteral(
    "CREATE TABLE [T_EMAIL]( [SENDER] VARCHAR(128) NOT NULL UNIQUE PRIMARY KEY,[RECEIVER] VARCHAR(128),"
    "[SERVER_ADDRESS] VARCHAR(128),[ID] VARCHAR(128),[PASSWORD] VARCHAR(128),[PORT] VARCHAR(128),"
    "[AUTHENTICATION] BOOLEAN NOT NULL DEFAULT 1,[INTERVAL] INTEGER NOT NULL DEFAULT 5)");

std::string Text(const QVariant& value)
{
    return value.toString().toStdString();
}

QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}
} // namespace

EventEmailTable::EventEmailTable(QSqlDatabase* database)
    : m_database(database)
    , m_cipher(std::make_unique<AesCipher>())
{
}

// Needs the full AesCipher type, which only this source includes.
EventEmailTable::~EventEmailTable() = default;

void EventEmailTable::CreateTable()
{
    CreateTableIfMissing(m_database, kEventEmailTableName, kEventEmailTableCreate);
}

void EventEmailTable::Get(std::shared_ptr<EventEmail>& email)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_EMAIL]"));
    while (query.next()) {
        // Each row gets a fresh record, and `email` is switched to it only once it is filled.
        // Other holders of the earlier pointer therefore keep their settings unchanged, and an
        // exception midway leaves `email` at its previous value.
        auto record = std::make_shared<EventEmail>();
        record->sender = Text(query.value(0));
        record->receiver = Text(query.value(1));
        record->serverAddress = Text(query.value(2));
        record->id = Text(query.value(3));
        // A NULL or empty password column skips the cipher and gives an empty password.
        const QByteArray cipherText = query.value(4).toByteArray();
        record->password = cipherText.isEmpty() ? std::string() : m_cipher->Decrypt(cipherText).toStdString();
        record->port = Text(query.value(5));
        record->authentication = query.value(6).toBool();
        record->interval = query.value(7).toInt();
        email = std::move(record);
    }
}

void EventEmailTable::Remove()
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("DELETE FROM [T_EMAIL]"));
}

void EventEmailTable::Save(const std::shared_ptr<EventEmail>& email)
{
    if (!email)
        return;
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("INSERT OR REPLACE INTO [T_EMAIL] (SENDER,RECEIVER,SERVER_ADDRESS,ID,"
                                         "PASSWORD,PORT,AUTHENTICATION,INTERVAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(Text(email->sender));
    query.addBindValue(Text(email->receiver));
    query.addBindValue(Text(email->serverAddress));
    query.addBindValue(Text(email->id));
    query.addBindValue(m_cipher->Encrypt(Text(email->password)));
    query.addBindValue(Text(email->port));
    query.addBindValue(email->authentication);
    query.addBindValue(email->interval);
    ExecOrThrow(query);
}

} // namespace Corvane::Core
