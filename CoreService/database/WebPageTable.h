#pragma once

// T_WEBPAGE of the management database: web pages users open in layout
// tiles. The page password is stored enciphered.

#include <Records/Webpage.h>

#include <map>
#include <memory>
#include <string>

class QSqlDatabase;

namespace Corvane {
class AesCipher;
}

namespace Corvane::Core {

class WebPageTable
{
public:
    // Name and address of the page a new database starts with.
    static constexpr const char* DefaultPageName = "Video tutorial";
    static constexpr const char* DefaultPageUrl = "https://www.youtube.com/@CorvaneVideo/playlists";

    explicit WebPageTable(QSqlDatabase* database);
    ~WebPageTable();
    WebPageTable(const WebPageTable&) = delete;
    WebPageTable& operator=(const WebPageTable&) = delete;

    // Creates the table when missing and then saves the default page; a
    // table that exists is left alone (a removed default page stays removed).
    void CreateTable();
    // Adds every stored page not yet in the map. User name and password are
    // only read for pages that use authentication.
    void GetAll(std::map<std::string, Webpage>& pages);
    void Remove(const std::string& webpageID);
    // Adds or replaces the page's row.
    void Save(const Webpage& page);

private:
    QSqlDatabase* m_database;
    std::unique_ptr<AesCipher> m_cipher;
};

} // namespace Corvane::Core
