#include "VersionManager.h"

namespace Corvane {

VersionManager* VersionManager::Instance()
{
    static VersionManager* manager = new VersionManager;
    return manager;
}

VersionManager::VersionManager(QObject* parent)
    : QObject(parent)
{
}

void VersionManager::setZ4Support(int z4Support)
{
    const bool value = z4Support != 0;
    if (value == m_z4Support)
        return;
    m_z4Support = value;
    emit z4SupportChanged(value);
}

void VersionManager::setIsKorean(int isKorean)
{
    const bool value = isKorean != 0;
    if (value == m_isKorean)
        return;
    m_isKorean = value;
    emit isKoreanChanged(value);
}

} // namespace Corvane
