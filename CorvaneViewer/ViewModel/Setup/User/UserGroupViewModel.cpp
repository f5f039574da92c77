/*
 * Builds the group table from the core's database and sends group changes back as requests. A
 * group or layout event, or a successful removal, leads to reset(), which reads the groups again,
 * turns each into a row of display values and sorts by name. Later calls from the page pass view
 * rows, which are resolved to stored rows and then to the group's identifier. Replies to removals
 * reach the page through resultMessage.
 */
#include "UserGroupViewModel.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/DeviceChannel.h>
#include <Records/UserGroup.h>
#include <Requests/ServiceAccountRequests.h>

#include <QCoreApplication>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Viewer {

UserGroupViewModel::UserGroupViewModel(QObject* parent)
    : UserGroupViewModel(QCoreServiceManager::Instance(), parent)
{
}

// The names follow the order of the Column enum, and reset() fills its cells in that same order; a
// new column has to be added in all three places. ColumnCount equals the seven names, so a row has
// no hidden cells.
UserGroupViewModel::UserGroupViewModel(QCoreServiceManager* bridge, QObject* parent)
    : SetupCheckTableModel({QStringLiteral("ID"), QStringLiteral("Check"), QStringLiteral("User Group"),
                            QStringLiteral("Is Admin"), QStringLiteral("Permission"), QStringLiteral("Resources"),
                            QStringLiteral("Layout")},
                           CheckColumn, ColumnCount, parent)
    , m_bridge(bridge)
{
    // A null bridge is accepted: no events arrive, reset() yields an empty table, and the delete
    // and edit calls return at once.
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &UserGroupViewModel::onCoreServiceEventTriggered);
}

void UserGroupViewModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    // Layout events count because a row shows how many layouts its group has. 10004 and 10005,
    // which the user list handles as user changes, are passed over, since no cell here depends on
    // users.
    switch (event->eventData->EventTypeId()) {
    case 10002: // group saved
    case 10003: // groups removed
    case 10006: // layout saved
    case 10007: // layouts removed
        reset();
        break;
    default:
        break;
    }
}

QString UserGroupViewModel::translate(const QVariant& text) const
{
    // Qt returns the source text itself when the context holds no translation for it.
    return QCoreApplication::translate("CorvaneLinguist", text.toString().toUtf8().constData());
}

QStringList UserGroupViewModel::permissionTexts(const Core::UserGroup& group)
{
    // An administrators' group gets this single text whatever its separate flags say.
    if (group.isAdminGroup)
        return {QStringLiteral("All permission")};
    QStringList texts;
    const std::pair<bool, const char*> flags[] = {
        {group.deviceControl, "Device Control"},  {group.playback, "Playback"},
        {group.exportVideo, "Export video"},      {group.captureLocalRecording, "Local recording"},
        {group.ptzControl, "Ptz control"},        {group.audio, "Audio"},
        {group.mic, "Mic"}};
    // The array fixes the order of the texts: a group with only audio and playback set gives
    // "Playback", "Audio".
    for (const auto& [set, text] : flags)
        if (set)
            texts << QString::fromLatin1(text);
    return texts;
}

// Picks the text by the channel total over all devices: two devices with 3 and 1 channels give "4
// channels", a single channel gives its own name, and none gives an empty cell.
QString UserGroupViewModel::resourcesText(const Core::UserGroup& group) const
{
    if (group.isAdminGroup || group.accessAllResource)
        return translate(QStringLiteral("All Devices"));
    // The resources pointer may be null, which reads as no devices.
    if (!group.resources)
        return {};
    std::size_t count = 0;
    for (const auto& [device, channels] : group.resources->devices)
        count += channels.size();
    if (count == 0)
        return {};
    if (count > 1)
        return QString::number(count) + QLatin1Char(' ') + translate(QStringLiteral("channels"));
    // Exactly one channel is left at this point, but devices with an empty channel set may come
    // before the one that holds it. If the database does not find the channel, the loop runs out
    // and the cell stays empty.
    for (const auto& [device, channels] : group.resources->devices) {
        if (channels.empty())
            continue;
        Core::DeviceChannel channel;
        if (m_bridge && m_bridge->DB() && m_bridge->DB()->FindChannel(device, *channels.begin(), channel))
            return QString::fromStdString(channel.name);
    }
    return {};
}

// Each row starts unticked, so a rebuild drops the ticks the user had set. Without a database the
// table becomes empty.
void UserGroupViewModel::reset()
{
    std::vector<Row> rows;
    if (m_bridge && m_bridge->DB()) {
        for (const auto& [id, group] : m_bridge->DB()->GetUserGroups()) {
            QString layouts;
            // A group without layouts gets a blank cell, not "0 Layouts".
            if (group.resources && !group.resources->layouts.empty())
                layouts = QString::number(group.resources->layouts.size()) + QLatin1Char(' ') +
                          translate(QStringLiteral("Layouts"));
            rows.push_back({QString::fromStdString(group.userGroupID), false, QString::fromStdString(group.name),
                            group.isAdminGroup, permissionTexts(group), resourcesText(group), layouts});
        }
    }
    CLOG_DEBUG(LogTag::None, "UserGroupViewModel::reset {} group(s)", rows.size());
    replaceRows(std::move(rows));
    // Besides ordering the rows, this sends the model reset that announces them; replaceRows()
    // emits nothing. An order the user had chosen returns to name order.
    sort(NameColumn, Qt::AscendingOrder);
}

QString UserGroupViewModel::getUserGroupId(int rowNum) const
{
    // The page passes a view row, which after a sort differs from the stored one. A row outside
    // the table gives an empty identifier.
    const int row = dataRowOf(rowNum);
    return row < 0 ? QString() : rows()[static_cast<std::size_t>(row)][IdColumn].toString();
}

void UserGroupViewModel::deleteUserGroup()
{
    if (!m_bridge)
        return;
    auto request = std::make_shared<Core::RemoveUsersRequest>();
    bool skippedAdmin = false;
    // Walks the stored rows, so the view's sort order has no effect on what is collected.
    for (const Row& cells : rows()) {
        if (!cells[CheckColumn].toBool())
            continue;
        // setAllCheckState() ticks every row, this group's included, so the exclusion has to be
        // made here and not left to the tick boxes.
        if (cells[AdminColumn].toBool()) {
            skippedAdmin = true;
            continue;
        }
        request->ids.push_back(cells[IdColumn].toString().toStdString());
        CLOG_INFO(LogTag::None, "UserGroupViewModel::deleteUserGroup {} {}", request->ids.back(),
                  cells[NameColumn].toString().toStdString());
    }
    m_bridge->RequestToCoreService(&Core::ICoreService::RemoveUserGroups, this, request,
                                   [this, skippedAdmin](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       CLOG_INFO(LogTag::None, "UserGroupViewModel::deleteUserGroup answered {}",
                                                 ErrorCodeToString(code));
                                       if (skippedAdmin) {
                                           emit resultMessage(false,
                                                              QStringLiteral("administrator group can't remove"));
                                       } else if (code != ErrorCode::Success) {
                                           emit resultMessage(false, QString::fromStdString(ErrorCodeToString(code)));
                                       } else {
                                           // Rebuilding first means a page that reacts to the
                                           // message already sees the new rows and cleared ticks.
                                           reset();
                                           emit resultMessage(true, QStringLiteral("Success"));
                                       }
                                   });
}

void UserGroupViewModel::editUserGroup(int row, int col, const QString& item)
{
    CLOG_INFO(LogTag::None, "UserGroupViewModel::editUserGroup {} {} {}", row, col, item.toStdString());
    const int dataRow = dataRowOf(row);
    if (dataRow < 0 || !m_bridge || !m_bridge->DB())
        return;
    // A named local copy, because the iterator found below points into it and is read again when
    // the request is filled.
    const auto groups = m_bridge->DB()->GetUserGroups();
    const auto found = groups.find(rows()[static_cast<std::size_t>(dataRow)][IdColumn].toString().toStdString());
    // The group may have gone from the database since the row was built.
    if (found == groups.end())
        return;
    auto request = std::make_shared<Core::SaveUserGroupRequest>();
    request->userGroup = found->second;
    m_bridge->RequestToCoreService(&Core::ICoreService::SaveUserGroup, this, request,
                                   [](const QCoreServiceReplyPtr& reply) {
                                       CLOG_INFO(LogTag::None, "UserGroupViewModel::editUserGroup answered {}",
                                                 ErrorCodeToString(reply->errorCode()));
                                   });
}

} // namespace Corvane::Viewer
