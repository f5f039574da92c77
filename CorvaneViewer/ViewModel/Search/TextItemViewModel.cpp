#include "TextItemViewModel.h"

#include "TextSearchViewModel.h"

#include "Log.h"

#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <cerrno>
#include <cstdlib>

TextItemViewModel::TextItemViewModel(QObject* parent)
    : TextItemViewModel(QCoreServiceManager::Instance(), parent)
{
}

TextItemViewModel::TextItemViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractListModel(parent)
    , m_bridge(bridge)
{
}

TextItemViewModel::~TextItemViewModel() = default;

int TextItemViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_textItems.size());
}

QVariant TextItemViewModel::data(const QModelIndex&, int) const
{
    // The tiles read the table model's roles; this list serves the calls.
    return {};
}

QHash<int, QByteArray> TextItemViewModel::roleNames() const
{
    return TextSearchViewModel::RoleNameTable();
}

QString TextItemViewModel::getDeviceID(QString deviceName) const
{
    const auto db = m_bridge ? m_bridge->DB() : nullptr;
    if (!db)
        return {};
    const std::string name = deviceName.toStdString();
    for (const auto& [id, device] : db->GetDevices())
        if (device.name == name)
            return QString::fromStdString(id);
    return {};
}

qlonglong TextItemViewModel::getServiceTime(QString deviceTime) const
{
    for (const auto& item : m_textItems) {
        const qlonglong seconds = PlaySeconds(item.playTime);
        if (DateTimeText(seconds) == deviceTime)
            return seconds;
    }
    return 0;
}

QString TextItemViewModel::convertTimestampToDatetime(qlonglong timestamp) const
{
    return DateTimeText(timestamp);
}

void TextItemViewModel::setTextItems(const std::vector<Corvane::Device::TextSearchResult>& items)
{
    beginResetModel();
    m_textItems = items;
    endResetModel();
    CLOG_DEBUG(Corvane::LogTag::None, "TextItemViewModel::setTextItems size = {}", m_textItems.size());
}

qlonglong TextItemViewModel::PlaySeconds(const std::string& playTime)
{
    // Read as 64 bits: a text that is not a number, or out of range, is 0.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(playTime.c_str(), &end, 10);
    if (end == playTime.c_str() || errno == ERANGE)
        return 0;
    return value;
}

QString TextItemViewModel::DateTimeText(qlonglong seconds)
{
    return Corvane::QLocaleManager::getInstance()->getDateTimeFromSec(seconds);
}
