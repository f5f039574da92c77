#pragma once

// T_EMAIL of the management database: the SMTP settings of e-mail event
// actions (one row in practice). The account password is stored enciphered.

#include <Records/EventEmail.h>

#include <memory>

class QSqlDatabase;

namespace Corvane {
class AesCipher;
}

namespace Corvane::Core {

class EventEmailTable
{
public:
    explicit EventEmailTable(QSqlDatabase* database);
    ~EventEmailTable();
    EventEmailTable(const EventEmailTable&) = delete;
    EventEmailTable& operator=(const EventEmailTable&) = delete;

    void CreateTable();
    // Points `email` at a new record of the last row read; an empty table
    // leaves `email` as it was (a null pointer stays null).
    void Get(std::shared_ptr<EventEmail>& email);
    // Deletes every row.
    void Remove();
    // Adds or replaces the row of email->sender. A null pointer writes
    // nothing.
    void Save(const std::shared_ptr<EventEmail>& email);

private:
    QSqlDatabase* m_database;
    std::unique_ptr<AesCipher> m_cipher;
};

} // namespace Corvane::Core
