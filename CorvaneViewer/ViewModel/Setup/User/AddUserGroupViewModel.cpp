/*
 * Holds the editable state of one user group and moves it between the cached records and the core
 * service. readUserGroup copies a record into the members through the setters, which emit only on
 * a real change, or fills in the defaults of a new group. saveUserGroup puts most of the same
 * members into a request, but takes the device choice, channels and layouts from its arguments.
 * The identifier normally comes from readUserGroup, so a load comes before a save. Group and
 * layout events run readUserGroup again with the current identifier.
 */
#include "AddUserGroupViewModel.h"

#include <ErrorCodeText.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/UserGroup.h>
#include <Requests/ServiceAccountRequests.h>

#include <QCoreApplication>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Corvane::Viewer {

namespace {

// Writes only a differing value and tells whether it did, so each setter can tie its signal to the
// result. Setting an equal value stays silent, which keeps two-way bindings from echoing. Both
// arguments deduce T, so their types must match exactly.
template <class T>
bool assign(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

AddUserGroupViewModel::AddUserGroupViewModel(QObject* parent)
    : AddUserGroupViewModel(QCoreServiceManager::Instance(), parent)
{
}

// With a null manager no event is connected, and reading, saving and finding return at once.
// Passing `this` as context ends the connection together with the object.
AddUserGroupViewModel::AddUserGroupViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &AddUserGroupViewModel::onCoreServiceEventTriggered);
}

// Passing true for groupView refreshes the group's values but leaves the picker's name list alone.
// Events about users are ignored, since nothing shown here comes from a user record.
void AddUserGroupViewModel::onCoreServiceEventTriggered(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 10002: // group saved
    case 10003: // groups removed
    case 10006: // layout saved
    case 10007: // layouts removed
        readUserGroup(m_groupId, true);
        break;
    default:
        break;
    }
}

void AddUserGroupViewModel::setGroupId(const QString& value)
{
    CLOG_DEBUG(LogTag::None, "AddUserGroupViewModel::setGroupId {}", value.toStdString());
    if (assign(m_groupId, value))
        emit groupIdChanged();
}

void AddUserGroupViewModel::setGroupName(const QString& value)
{
    CLOG_DEBUG(LogTag::None, "AddUserGroupViewModel::setGroupName {}", value.toStdString());
    if (assign(m_groupName, value))
        emit groupNameChanged();
}

void AddUserGroupViewModel::setPlayback(bool value)
{
    if (assign(m_playback, value))
        emit playbackChanged();
}

void AddUserGroupViewModel::setExportVideo(bool value)
{
    if (assign(m_exportVideo, value))
        emit exportVideoChanged();
}

void AddUserGroupViewModel::setLocalRecording(bool value)
{
    if (assign(m_localRecording, value))
        emit localRecordingChanged();
}

void AddUserGroupViewModel::setPtzControl(bool value)
{
    if (assign(m_ptzControl, value))
        emit ptzControlChanged();
}

void AddUserGroupViewModel::setAudio(bool value)
{
    if (assign(m_audio, value))
        emit audioChanged();
}

void AddUserGroupViewModel::setMic(bool value)
{
    if (assign(m_mic, value))
        emit micChanged();
}

void AddUserGroupViewModel::setIsAdminGroup(bool value)
{
    if (assign(m_isAdminGroup, value))
        emit isAdminGroupChanged();
}

void AddUserGroupViewModel::setIsAllResource(bool value)
{
    if (assign(m_isAllResource, value))
        emit isAllResourceChanged();
}

void AddUserGroupViewModel::setChannelGuidList(const QVector<QString>& value)
{
    if (assign(m_channelGuidList, value))
        emit channelGuidListChanged();
}

void AddUserGroupViewModel::setLayoutGuidList(const QVector<QString>& value)
{
    if (assign(m_layoutGuidList, value))
        emit layoutGuidListChanged();
}

void AddUserGroupViewModel::readUserGroup(const QString& userGroupId, bool groupView)
{
    if (!m_bridge || !m_bridge->DB())
        return;
    // A local copy of the map: `group` below refers into it, so it stays valid whatever the slots
    // do that run on the setters' signals.
    const std::map<std::string, Core::UserGroup> groups = m_bridge->DB()->GetUserGroups();
    CLOG_DEBUG(LogTag::None, "AddUserGroupViewModel::readUserGroup {} of {} group(s)", userGroupId.toStdString(),
               groups.size());

    QStringList names;
    for (const auto& [id, group] : groups)
        names << QString::fromStdString(group.name);
    // Always the last entry, after the stored names, which follow the map's identifier order and
    // not the alphabet.
    names << QCoreApplication::translate("CorvaneLinguist", "New user group");
    if (!groupView && names != m_groupNameList) {
        m_groupNameList = names;
        emit groupNameListChanged();
    }

    const auto found = groups.find(userGroupId.toStdString());
    if (found != groups.end() && !userGroupId.isEmpty()) {
        const Core::UserGroup& group = found->second;
        // The setters signal one after another, so a slot on groupIdChanged still reads the
        // previous group's name and rights.
        setGroupId(QString::fromStdString(group.userGroupID));
        setGroupName(QString::fromStdString(group.name));
        setPlayback(group.playback);
        setExportVideo(group.exportVideo);
        setLocalRecording(group.captureLocalRecording);
        setPtzControl(group.ptzControl);
        setAudio(group.audio);
        setMic(group.mic);
        setIsAdminGroup(group.isAdminGroup);
        setIsAllResource(group.accessAllResource);
        QVector<QString> channels, layouts;
        // Flattens device -> channels into keys: device "d1" with channels "1" and "2" gives
        // "d1_1" and "d1_2", which saveUserGroup splits again. A record without resources gives
        // two empty lists, replacing those of the group shown before.
        if (group.resources) {
            for (const auto& [device, channelIds] : group.resources->devices)
                for (const std::string& channel : channelIds)
                    channels << QString::fromStdString(device + "_" + channel);
            for (const std::string& layout : group.resources->layouts)
                layouts << QString::fromStdString(layout);
        }
        setChannelGuidList(channels);
        setLayoutGuidList(layouts);
        return;
    }

    setGroupId(QCoreServiceManager::newUuid());
    setGroupName(QString());
    setPlayback(false);
    setExportVideo(false);
    setLocalRecording(false);
    setPtzControl(false);
    setAudio(false);
    setMic(false);
    setIsAdminGroup(false);
    // A new group starts with access to everything, whereas the member itself is false until the
    // first read.
    setIsAllResource(true);
    setChannelGuidList({});
    setLayoutGuidList({});
}

void AddUserGroupViewModel::saveUserGroup(bool isAllDevice, const std::vector<QString>& channelList,
                                          const std::vector<QString>& layoutList)
{
    if (!m_bridge || !m_bridge->DB())
        return;
    const std::string id = m_groupId.toStdString();
    const std::string name = m_groupName.toStdString();
    // The comparison is exact, so "Guards" and "guards" count as two names. The group's own record
    // is exempt by its identifier; otherwise saving it under an unchanged name would be refused.
    for (const auto& [otherId, group] : m_bridge->DB()->GetUserGroups()) {
        if (group.name == name && group.userGroupID != id) {
            CLOG_INFO(LogTag::None, "AddUserGroupViewModel::saveUserGroup duplicated name {}", name);
            emit resultMessage(QCoreApplication::translate("CorvaneLinguist", "Duplicated name"), QString());
            return;
        }
    }

    auto request = std::make_shared<Core::SaveUserGroupRequest>();
    Core::UserGroup& group = request->userGroup;
    group.userGroupID = id;
    group.name = name;
    group.isAdminGroup = m_isAdminGroup;
    group.playback = m_playback;
    group.exportVideo = m_exportVideo;
    group.ptzControl = m_ptzControl;
    group.captureLocalRecording = m_localRecording;
    group.audio = m_audio;
    group.mic = m_mic;
    group.deviceControl = false;
    group.accessAllResource = isAllDevice;
    Core::UserGroupResource resources;
    // With all devices granted the channel list is ignored and `devices` stays empty; the shared
    // layouts are sent in both cases.
    if (!isAllDevice) {
        for (const QString& key : channelList) {
            // "device_channel"; a device's own item or a malformed key (an
            // empty part would store a channel of no device) names no channel.
            const QStringList parts = key.split(QLatin1Char('_'), Qt::KeepEmptyParts);
            // "d1_2" adds channel "2" to device "d1", while "d1", "d1_" and "a_b_2" are dropped.
            // Neither identifier may therefore contain an underscore.
            if (parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty())
                resources.devices[parts[0].toStdString()].insert(parts[1].toStdString());
        }
    }
    for (const QString& layout : layoutList)
        resources.layouts.push_back(layout.toStdString());
    group.resources = resources;
    CLOG_INFO(LogTag::None, "AddUserGroupViewModel::saveUserGroup {} {} all={} devices={} layouts={}", id, name,
              isAllDevice, resources.devices.size(), resources.layouts.size());

    m_bridge->RequestToCoreService(&Core::ICoreService::SaveUserGroup, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       const ErrorCode code = reply->errorCode();
                                       CLOG_INFO(LogTag::None, "AddUserGroupViewModel::saveUserGroup answered {}",
                                                 static_cast<int>(code));
                                       // Only a success carries a group identifier; on failure it
                                       // is empty and the message holds the error text.
                                       if (code == ErrorCode::Success)
                                           emit resultMessage(QStringLiteral("Success"), m_groupId);
                                       else
                                           emit resultMessage(QString::fromStdString(ErrorCodeToString(code)),
                                                              QString());
                                   });
}

// Matches the exact name and returns an empty string when no group has it.
QString AddUserGroupViewModel::findUserGroupId(const QString& name) const
{
    if (!m_bridge || !m_bridge->DB())
        return {};
    const std::string wanted = name.toStdString();
    for (const auto& [id, group] : m_bridge->DB()->GetUserGroups())
        if (group.name == wanted)
            return QString::fromStdString(group.userGroupID);
    return {};
}

} // namespace Corvane::Viewer
