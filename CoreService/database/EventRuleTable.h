#pragma once

// T_EVENT_RULE of the management database. Scalar fields are columns; the
// triggers (EVENT) and the four actions (ACTION) are JSON documents.

#include <Records/EventRule.h>

#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class EventRuleTable
{
public:
    explicit EventRuleTable(QSqlDatabase* database);

    void CreateTable();
    // Adds every stored rule not yet in the map. A malformed document is
    // no error: the rule comes back with the fields read before the fault
    // and defaults for the rest.
    void GetAll(std::map<std::string, EventRule>& rules);
    void Remove(const std::string& ruleID);
    // Adds or replaces the rule's row.
    void Save(const EventRule& rule);

    // The two documents, as Save writes them and GetAll reads them.
    static std::string WriteEventDocument(const EventRule& rule);
    static std::string WriteActionDocument(const EventRule& rule);
    static void ReadEventDocument(const std::string& json, EventRule& rule);
    static void ReadActionDocument(const std::string& json, EventRule& rule);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
