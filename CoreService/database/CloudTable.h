#pragma once

// How every management table class is shaped (follow it for each table):
//
//  - One class per table, named after it (CloudTable for T_CLOUD). It knows
//    the table's SQL and nothing else; no other state than the items below.
//  - The constructor takes the owning database's `QSqlDatabase*` and keeps
//    the pointer; the connection outlives the table object. Tables whose
//    rows hold a password that must be read back in clear also own a
//    default-constructed `Corvane::AesCipher`.
//  - Every statement runs on a `QSqlQuery` made on that connection
//    (`QSqlQuery query(*m_database);`). Values are always bound with
//    positional "?" placeholders (`addBindValue`), never pasted into the
//    SQL text.
//  - `CreateTable()` uses CreateTableIfMissing (ManagementTableSupport.h):
//    exact CREATE text, skipped with an info line when the table exists.
//  - Reads take columns by position; a read that fails leaves its target
//    as it was.
//  - Any failed statement throws `ManagementDatabaseException` (built from
//    lastQuery() and lastError(), see ExecOrThrow); nothing is logged or
//    caught at table level.
//  - No table method opens a transaction; the caller does.
//  - Heavy headers (Qt SQL) stay in the .cpp; the header forward-declares
//    QSqlDatabase.

#include <Records/CloudInformation.h>

#include <memory>

class QSqlDatabase;

namespace Corvane {
class AesCipher;
}

namespace Corvane::Core {

class CloudTable
{
public:
    explicit CloudTable(QSqlDatabase* database);
    ~CloudTable();
    CloudTable(const CloudTable&) = delete;
    CloudTable& operator=(const CloudTable&) = delete;

    void CreateTable();
    // Reads the account into `information`; with several rows the last wins,
    // with none `information` is left as it was.
    void Get(CloudInformation& information);
    // Adds or replaces the row of information.cloudID; the password is
    // stored enciphered.
    void Save(const CloudInformation& information);

private:
    QSqlDatabase* m_database;
    std::unique_ptr<AesCipher> m_cipher;
};

} // namespace Corvane::Core
