/*
 * Supplies translated words, labels for removed devices and channels, and the row orders of the
 * log tables. Orders are vectors of row numbers, so sorting never moves the rows themselves.
 * DescendingOrderBy and RecordOrder produce the stored orders, and ShownOrder derives from one of
 * them the copy to show in either direction.
 */
#include "LogTableText.h"

#include <QCoreApplication>
#include <QHash>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <numeric>

namespace Corvane::Viewer {

QString Linguist(const char* key)
{
    return QCoreApplication::translate("CorvaneLinguist", key);
}

QString Linguist(const QString& key)
{
    // The named array keeps the bytes alive while translate() reads the raw pointer.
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

// The bare word is returned when the map, the device or the channel is missing; a known device
// with an unknown channel does not fall back to the device's name.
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
    // A column holds few distinct texts (device names, event types, users)
    // over up to a million rows: each distinct text is case-folded and
    // ranked once, and the rows are then placed by rank in one pass, which
    // keeps rows of equal texts in their order.
    QHash<QString, int> distinct;
    // A text's id is its position here, and textOf holds that id for each row.
    QVector<QString> folded;
    QVector<int> textOf(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QVector<QVariant>& cells = rows.at(row);
        // A row too short for the column counts as an empty text, which lands last in descending
        // order.
        const QString text = column < cells.size() ? cells.at(column).toString() : QString();
        auto found = distinct.constFind(text);
        if (found == distinct.constEnd()) {
            found = distinct.insert(text, folded.size());
            folded.append(text.toCaseFolded());
        }
        textOf[row] = *found;
    }
    QVector<int> byText(folded.size());
    std::iota(byText.begin(), byText.end(), 0);
    // Sorts the ids, not the rows, so the costly text comparisons depend on the number of distinct
    // texts.
    std::sort(byText.begin(), byText.end(), [&folded](int a, int b) { return folded.at(a) > folded.at(b); });
    // Texts that fold alike share a rank.
    QVector<int> rankOf(folded.size());
    int rank = -1;
    for (int i = 0; i < byText.size(); ++i) {
        if (i == 0 || folded.at(byText.at(i)) != folded.at(byText.at(i - 1)))
            ++rank;
        rankOf[byText.at(i)] = rank;
    }
    // Counts are stored one slot up, so that the running sum turns start[r] into the first
    // position of rank r. Texts b, a, B get ranks 0, 1, 0; the counts 0, 2, 1 sum to 0, 2, 3, and
    // the rows are placed as 0, 2, 1. With no rows, rank stays -1 and the single slot is unused.
    QVector<int> start(rank + 2, 0);
    for (const int text : textOf)
        ++start[rankOf.at(text) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    RowOrder order(new QVector<int>(rows.size()));
    for (int row = 0; row < rows.size(); ++row)
        (*order)[start[rankOf.at(textOf.at(row))]++] = row;
    return order;
}

QVector<int> ShownOrder(const RowOrder& descending, Qt::SortOrder order)
{
    if (!descending)
        return {};
    QVector<int> shown = *descending;
    // Reversing also turns round rows with equal texts, so ascending is the exact mirror of
    // descending.
    if (order == Qt::AscendingOrder)
        std::reverse(shown.begin(), shown.end());
    return shown;
}

} // namespace Corvane::Viewer
