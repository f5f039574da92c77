#include "UserGroupModel.h"

#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

UserGroupModel::UserGroupModel(QObject* parent)
    : UserGroupModel(QCoreServiceManager::Instance(), parent)
{
}

UserGroupModel::UserGroupModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this, &UserGroupModel::onCoreServiceEvent);
}

UserGroupModel::~UserGroupModel() = default;

namespace {

QCoreServiceDatabase* rightsCache(const QPointer<QCoreServiceManager>& bridge)
{
    return bridge ? bridge->DB().data() : nullptr;
}

} // namespace

QString UserGroupModel::userId() const
{
    QCoreServiceDatabase* cache = rightsCache(m_bridge);
    return cache ? QString::fromUtf8(cache->GetLoginUser().loginID.c_str()) : QString();
}

bool UserGroupModel::isAdmin() const
{
    QCoreServiceDatabase* cache = rightsCache(m_bridge);
    return cache && cache->IsLoginUserAdministrator();
}

bool UserGroupModel::playback() const
{
    QCoreServiceDatabase* cache = rightsCache(m_bridge);
    return cache && cache->GetLoginUserRole().playback;
}

bool UserGroupModel::exportVideo() const
{
    QCoreServiceDatabase* cache = rightsCache(m_bridge);
    return cache && cache->GetLoginUserRole().exportVideo;
}

bool UserGroupModel::ptzControl() const
{
    QCoreServiceDatabase* cache = rightsCache(m_bridge);
    return cache && cache->GetLoginUserRole().ptzControl;
}

bool UserGroupModel::audio() const
{
    QCoreServiceDatabase* cache = rightsCache(m_bridge);
    return cache && cache->GetLoginUserRole().audio;
}

bool UserGroupModel::mic() const
{
    QCoreServiceDatabase* cache = rightsCache(m_bridge);
    return cache && cache->GetLoginUserRole().mic;
}

void UserGroupModel::onCoreServiceEvent(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData || event->eventData->EventTypeId() != 10001)
        return;
    emit userIdChanged();
    emit isAdminChanged();
    emit playbackChanged();
    emit exportVideoChanged();
    emit ptzControlChanged();
    emit audioChanged();
    emit micChanged();
}
