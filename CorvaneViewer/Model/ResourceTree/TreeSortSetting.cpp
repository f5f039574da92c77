#include "TreeSortSetting.h"

#include <Settings/QLocalSettings.h>

TreeSortSetting* TreeSortSetting::instance()
{
    static TreeSortSetting* setting = new TreeSortSetting();
    return setting;
}

void TreeSortSetting::bindSettings(Corvane::QLocalSettings* settings)
{
    m_settings = settings;
    if (settings)
        setSortByChannelNumber(settings->sortByChannelNumber());
}

void TreeSortSetting::setSortByChannelNumber(bool on)
{
    if (m_settings && m_settings->sortByChannelNumber() != on)
        m_settings->setSortByChannelNumber(on);
    if (m_sortByChannelNumber == on)
        return;
    m_sortByChannelNumber = on;
    emit useSortFilterChanged();
}
