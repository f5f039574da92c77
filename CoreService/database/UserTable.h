#pragma once

// T_USER: the users of the installation. Pattern: see CloudTable.h.

#include <Records/User.h>

#include <list>
#include <map>
#include <string>

class QSqlDatabase;

namespace Corvane::Core {

class UserTable
{
public:
    explicit UserTable(QSqlDatabase* database);

    void CreateTable();
    // Adds every stored user not already in `users`.
    void GetAll(std::map<std::string, User>& users);
    void Remove(const std::string& userID);
    // Appends the ids of the group's users to `userIDs`; when the list is
    // then not empty, deletes the group's users.
    void RemoveByUserGroup(const std::string& userGroupID, std::list<std::string>& userIDs);
    // Adds or replaces the user's row. Throws DuplicateLoginIdException when
    // another user already holds user.loginID (a replacing insert would
    // silently delete that user).
    void Save(const User& user);

private:
    QSqlDatabase* m_database;
};

} // namespace Corvane::Core
