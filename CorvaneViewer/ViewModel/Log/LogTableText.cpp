#include "LogTableText.h"

#include <QCoreApplication>

#include <algorithm>
#include <numeric>

namespace Corvane::Viewer {

QString Linguist(const char* key)
{
    return QCoreApplication::translate("CorvaneLinguist", key);
}

QString Linguist(const QString& key)
{
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate("CorvaneLinguist", utf8.constData());
}

QString DeletedDeviceText(const DeletedDevices& deleted, const std::string& deviceID)
{
    const QString word = Linguist("Deleted");
    if (!deleted)
        return word;
    const auto device = deleted->find(deviceID);
    if (device == deleted->end())
        return word;
    return QString::fromStdString(device->second.name) + QStringLiteral(" [") + word + QStringLiteral("]");
}

QString DeletedChannelText(const DeletedDevices& deleted, const std::string& deviceID, const std::string& channelID)
{
    const QString word = Linguist("Deleted");
    if (!deleted)
        return word;
    const auto device = deleted->find(deviceID);
    if (device == deleted->end())
        return word;
    const auto channel = device->second.channels.find(channelID);
    if (channel == device->second.channels.end())
        return word;
    return QString::fromStdString(channel->second.name) + QStringLiteral(" [") + word + QStringLiteral("]");
}

RowOrder RecordOrder(int count)
{
    RowOrder order(new QVector<int>(count));
    std::iota(order->begin(), order->end(), 0);
    return order;
}

RowOrder DescendingOrderBy(const QVector<QVector<QVariant>>& rows, int column)
{
    // Case-folded once per row: the comparisons of the sort then compare
    // plain texts.
    QVector<QString> keys;
    keys.reserve(rows.size());
    for (const QVector<QVariant>& row : rows)
        keys.append(column < row.size() ? row.at(column).toString().toCaseFolded() : QString());
    RowOrder order = RecordOrder(rows.size());
    std::sort(order->begin(), order->end(), [&keys](int a, int b) { return keys.at(a) > keys.at(b); });
    return order;
}

QVector<int> ShownOrder(const RowOrder& descending, Qt::SortOrder order)
{
    if (!descending)
        return {};
    QVector<int> shown = *descending;
    if (order == Qt::AscendingOrder)
        std::reverse(shown.begin(), shown.end());
    return shown;
}

} // namespace Corvane::Viewer
