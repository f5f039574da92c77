/*
 * Stores web pages together with optional login data, encrypting the password on the way in and
 * decrypting it on the way out. Save is the single write path, used by callers and by CreateTable
 * for the default page. GetAll recognises from the stored value's type whether a password needs
 * decrypting. Both directions use the one cipher object the table owns.
 */
#include "WebPageTable.h"

#include "ManagementTableSupport.h"

#include <Crypto/AesCipher.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace Corvane::Core {

namespace {
const QString kWebPageTableName = QStringLiteral("T_WEBPAGE");
// PASSWORD is declared as text but also receives binary data. SQLite keeps a blob as a blob in
// such a column, and GetAll relies on that difference.
const QString kWebPageTableCreate = QStringLiteral(
    "CREATE TABLE [T_WEBPAGE]([WEBPAGE_ID] VARCHAR(40) NOT NULL UNIQUE PRIMARY KEY,[NAME] TEXT,[URL] TEXT,"
    "[USE_AUTH] BOOLEAN NULL DEFAULT 0,[USERNAME] VARCHAR(128),[PASSWORD] VARCHAR(128))");

std::string Text(const QVariant& value)
{
    return value.toString().toStdString();
}

QString Text(const std::string& value)
{
    return QString::fromStdString(value);
}
} // namespace

WebPageTable::WebPageTable(QSqlDatabase* database)
    : m_database(database)
    , m_cipher(std::make_unique<AesCipher>())
{
}

// Defined here, where AesCipher is a complete type, as unique_ptr needs that to delete it.
WebPageTable::~WebPageTable() = default;

void WebPageTable::CreateTable()
{
    // Checked before creation, so the default page is added to a new table only. A user who
    // deletes that page does not get it back at the next start.
    const bool existed = m_database->tables(QSql::Tables).contains(kWebPageTableName, Qt::CaseSensitive);
    CreateTableIfMissing(m_database, kWebPageTableName, kWebPageTableCreate);
    if (existed)
        return;

    Webpage page;
    // A random id gives each installation's default page its own key.
    page.webpageID = boost::uuids::to_string(boost::uuids::random_generator()());
    page.name = DefaultPageName;
    page.url = DefaultPageUrl;
    Save(page);
}

void WebPageTable::GetAll(std::map<std::string, Webpage>& pages)
{
    QSqlQuery query(*m_database);
    ExecOrThrow(query, QStringLiteral("SELECT * FROM [T_WEBPAGE]"));
    while (query.next()) {
        Webpage page;
        page.webpageID = Text(query.value(0));
        page.name = Text(query.value(1));
        page.url = Text(query.value(2));
        page.useAuth = query.value(3).toBool();
        // Login data is handed out only for pages that use it. Otherwise both fields keep their
        // initial values, although Save writes them regardless of the flag.
        if (page.useAuth) {
            page.userName = Text(query.value(4));
            // Rows written by older versions hold the password as text.
            const QVariant password = query.value(5);
            // A byte array means encrypted data, and an empty one yields an empty password without
            // calling the cipher. Other types are taken as the password itself.
            if (password.type() == QVariant::ByteArray) {
                const QByteArray cipherText = password.toByteArray();
                page.password = cipherText.isEmpty() ? std::string()
                                                     : m_cipher->Decrypt(cipherText).toStdString();
            } else {
                page.password = Text(password);
            }
        }
        pages.emplace(page.webpageID, std::move(page));
    }
}

void WebPageTable::Remove(const std::string& webpageID)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("DELETE FROM [T_WEBPAGE] WHERE WEBPAGE_ID=?"));
    query.addBindValue(Text(webpageID));
    ExecOrThrow(query);
}

void WebPageTable::Save(const Webpage& page)
{
    QSqlQuery query(*m_database);
    PrepareOrThrow(query, QStringLiteral("INSERT OR REPLACE INTO [T_WEBPAGE] (WEBPAGE_ID,NAME,URL,USE_AUTH,"
                                         "USERNAME,PASSWORD) VALUES (?, ?, ?, ?, ?, ?)"));
    query.addBindValue(Text(page.webpageID));
    query.addBindValue(Text(page.name));
    query.addBindValue(Text(page.url));
    query.addBindValue(page.useAuth);
    query.addBindValue(Text(page.userName));
    // The password is encrypted even when useAuth is off. Saving a page whose row held plain text
    // replaces it with the encrypted form.
    query.addBindValue(m_cipher->Encrypt(Text(page.password)));
    ExecOrThrow(query);
}

} // namespace Corvane::Core
