/*
 * Joins the core's users with their groups into one table and sends user changes back as requests.
 * User and group events, and a successful removal, lead to reset(), which rebuilds the rows and
 * sorts them by login ID. The user's identifier is kept as a cell in each row, and that cell is
 * how a view row picked on the page is traced back to a database record. Removal works from the
 * ticked rows and reports through resultMessage.
 */
#include "UserListViewModel.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/User.h>
#include <Records/UserGroup.h>
#include <Requests/ServiceAccountRequests.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Viewer {

UserListViewModel::UserListViewModel(QObject* parent)
    : UserListViewModel(QCoreServiceManager::Instance(), parent)
{
}

// The cells that reset() writes follow the order of these names, so the two lists have to change
// together.
UserListViewModel::UserListViewModel(QCoreServiceManager* bridge, QObject* parent)
    : SetupCheckTableModel({QStringLiteral("UserGuid"), QStringLiteral("Check"), QStringLiteral("ID"),
                            QStringLiteral("Ldap"), QStringLiteral("Name"), QStringLiteral("Type"),
                            QStringLiteral("Group ID"), QStringLiteral("Group"), QStringLiteral("Email"),
                            QStringLiteral("Description")},
                           CheckColumn, ColumnCount, parent)
    , m_bridge(bridge)
{
    // Without a bridge the model gets no events, and reset(), deleteUser() and editUser() return
    // early.
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &UserListViewModel::onCoreServiceEventTriggered);
}

void UserListViewModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    const int type = event->eventData->EventTypeId();
    // The range is inclusive. Group events matter too, since each row shows its group's name;
    // layout events start at 10006 and change nothing here.
    if (type >= 10002 && type <= 10005) // groups or users saved or removed
        reset();
}

void UserListViewModel::reset()
{
    // Without a database the rows already shown are kept, whereas the group table empties itself
    // in the same case.
    if (!m_bridge || !m_bridge->DB())
        return;
    // Both maps are held in locals for the whole loop, because the group iterators and the rows'
    // source strings point into them.
    const auto users = m_bridge->DB()->GetUsers();
    const auto groups = m_bridge->DB()->GetUserGroups();
    CLOG_DEBUG(LogTag::None, "UserListViewModel::reset start {} user(s)", users.size());
    std::vector<Row> rows;
    for (const auto& [id, user] : users) {
        // A user whose group is not in the database still gets a row: the group ID cell keeps the
        // stored value and the group name stays blank.
        const auto group = groups.find(user.userGroupID);
        // The type cell holds a bool, true for user type 0, and deleteUser() reads it to decide
        // which rows to leave out. The tick cell starts false, so ticks do not survive a rebuild.
        rows.push_back({QString::fromStdString(user.userID), false, QString::fromStdString(user.loginID),
                        user.ldapUser, QString::fromStdString(user.name), user.userType == 0,
                        QString::fromStdString(user.userGroupID),
                        group == groups.end() ? QString() : QString::fromStdString(group->second.name),
                        QString::fromStdString(user.email), QString::fromStdString(user.description)});
    }
    replaceRows(std::move(rows));
    // Sends the model reset that makes views read the new rows, and puts the table back in login
    // order whatever column was sorted before.
    sort(LoginColumn, Qt::AscendingOrder);
    CLOG_DEBUG(LogTag::None, "UserListViewModel::reset end {} row(s)", rowCount());
}

QString UserListViewModel::getUserId(int rowNum) const
{
    // Turns the view row into a stored row first; outside the table the result is an empty string.
    const int row = dataRowOf(rowNum);
    return row < 0 ? QString() : rows()[static_cast<std::size_t>(row)][IdColumn].toString();
}

bool UserListViewModel::getIsLdapUser(int rowNum) const
{
    const int row = dataRowOf(rowNum);
    // A row outside the table answers true, the same as an LDAP user, so a caller cannot tell the
    // two apart from this value alone.
    return row < 0 ? true : rows()[static_cast<std::size_t>(row)][LdapColumn].toBool();
}

void UserListViewModel::deleteUser()
{
    if (!m_bridge)
        return;
    auto request = std::make_shared<Core::RemoveUsersRequest>();
    bool skippedOwner = false;
    // This count includes ticked rows that the loop then leaves out, so it can be higher than the
    // number of identifiers sent.
    CLOG_INFO(LogTag::None, "UserListViewModel::deleteUser {} checked", selectedRowCount());
    for (const Row& cells : rows()) {
        if (!cells[CheckColumn].toBool())
            continue;
        // Rows of user type 0 are kept out of the request even when ticked, which
        // setAllCheckState() can do to them.
        if (cells[OwnerColumn].toBool()) {
            skippedOwner = true;
            continue;
        }
        // The request carries the user's identifier, not the login ID; the login ID only goes to
        // the log beside it.
        request->ids.push_back(cells[IdColumn].toString().toStdString());
        CLOG_INFO(LogTag::None, "UserListViewModel::deleteUser {} {}", request->ids.back(),
                  cells[LoginColumn].toString().toStdString());
    }
    m_bridge->RequestToCoreService(&Core::ICoreService::RemoveUsers, this, request,
                                   [this, skippedOwner](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       CLOG_INFO(LogTag::None, "UserListViewModel::deleteUser answered {}",
                                                 ErrorCodeToString(code));
                                       if (skippedOwner) {
                                           emit resultMessage(false, QStringLiteral("admin can't remove"));
                                       } else if (code != ErrorCode::Success) {
                                           emit resultMessage(false, QString::fromStdString(ErrorCodeToString(code)));
                                       } else {
                                           // The rows are rebuilt before the message is sent, so a
                                           // handler that reads the table finds it up to date.
                                           reset();
                                           emit resultMessage(true, QStringLiteral("Success"));
                                       }
                                   });
}

void UserListViewModel::editUser(int row, int col, const QString& item)
{
    CLOG_INFO(LogTag::None, "UserListViewModel::editUser {} {} {}", row, col, item.toStdString());
    const int dataRow = dataRowOf(row);
    if (dataRow < 0 || !m_bridge || !m_bridge->DB())
        return;
    // The copy must outlive the iterator taken from it, which is read again when the request is
    // filled.
    const auto users = m_bridge->DB()->GetUsers();
    const auto found = users.find(rows()[static_cast<std::size_t>(dataRow)][IdColumn].toString().toStdString());
    // The table can lag behind the database, so a user that is no longer there ends the call
    // without a request.
    if (found == users.end())
        return;
    auto request = std::make_shared<Core::SaveUserRequest>();
    request->user = found->second;
    m_bridge->RequestToCoreService(&Core::ICoreService::SaveUser, this, request,
                                   [](const QCoreServiceReplyPtr& reply) {
                                       CLOG_INFO(LogTag::None, "UserListViewModel::editUser answered {}",
                                                 ErrorCodeToString(reply->errorCode()));
                                   });
}

} // namespace Corvane::Viewer
