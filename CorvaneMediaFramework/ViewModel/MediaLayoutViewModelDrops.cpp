// Drop lists, placement of new items, accepted files and signature states of
// the layout model.

#include "CoreLink/IMediaCoreLink.h"
#include "DragItemListModel.h"
#include "LayoutItemTypes.h"
#include "Log.h"
#include "MediaLayoutViewModel.h"

#include <QDebug>
#include <QDesktopServices>

#include <algorithm>

namespace Corvane::Media {

namespace {

constexpr const char* kMediaLayoutViewModelDropsTag = "[MediaLayoutViewModel] ";

const QStringList& imageSuffixes()
{
    static const QStringList suffixes{"jpeg", "jpg", "png", "bmp", "svg"};
    return suffixes;
}

const QStringList& videoSuffixes()
{
    static const QStringList suffixes{"mkv", "mp4", "avi", "mov", "webm", "gif", "kvx", "qel"};
    return suffixes;
}

const QStringList& maskingSuffixes()
{
    static const QStringList suffixes{"kvx", "qel"};
    return suffixes;
}

// The suffix of a local file (text after the last dot of its path); empty for
// anything that is not a local file.
QString localSuffix(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString verifiedText(int code)
{
    switch (code) {
    case 4: return QStringLiteral("Authenticated");
    case 5: return QStringLiteral("Manipualated");
    case 6: return QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Not signed"));
    case 7: return QStringLiteral("Verifying");
    default: return QStringLiteral("Unknown");
    }
}

// The blanks std::isspace knows in the "C" locale.
QString trimmed(const std::string& text)
{
    const char* blanks = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return QString::fromStdString(text.substr(first, last - first + 1));
}

// Only items that are really placed block a position or count for the start
// corner: items being re-placed and background images do not.
bool blocks(const MediaLayoutItemViewModel& item)
{
    return !item.invalid() && !(item.itemType() == MediaLayoutItemViewModel::Image && item.imageBackground());
}

// In 64 bits: cell numbers come from stored layouts, and a damaged record
// must not overflow the sums.
bool overlaps(qint64 x, qint64 y, qint64 w, qint64 h, const MediaLayoutItemViewModel& item)
{
    const qint64 column = item.column();
    const qint64 row = item.row();
    return x < column + item.columnCount() && column < x + w && y < row + item.rowCount() && row < y + h;
}

} // namespace

// ---- accepted files ---------------------------------------------------------------------------

bool MediaLayoutViewModel::isVideoFile(const QUrl& url) const
{
    return url.isLocalFile() && videoSuffixes().contains(localSuffix(url), Qt::CaseInsensitive);
}

bool MediaLayoutViewModel::isAcceptableUrl(const QUrl& url) const
{
    qDebug() << "check url:" << url;
    if (!url.isLocalFile())
        return false;
    const QString suffix = localSuffix(url);
    if (m_isMaskingMode)
        return maskingSuffixes().contains(suffix, Qt::CaseInsensitive);
    return imageSuffixes().contains(suffix, Qt::CaseInsensitive) || isVideoFile(url);
}

bool MediaLayoutViewModel::isNewLayout() const
{
    Core::Layout found;
    return !(m_link && m_link->FindLayout(m_layoutId.toStdString(), found));
}

void MediaLayoutViewModel::openLocalDirPath(const QString& dirPath) const
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(dirPath));
}

void MediaLayoutViewModel::updateVerifyResult(const QString& filePath, int verifyResult)
{
    if (verifyResult <= 0)
        return;
    const QString text = verifiedText(verifyResult);
    for (MediaLayoutItemViewModel* item : qAsConst(m_items)) {
        if (!item->localResource().isEmpty() && item->localResource().toString() == filePath)
            item->setVerifiedInfo(text);
    }
}

// ---- placement --------------------------------------------------------------------------------

QRect MediaLayoutViewModel::itemsBoundingRect() const
{
    QRect bounds;
    for (const MediaLayoutItemViewModel* item : qAsConst(m_items)) {
        if (blocks(*item))
            bounds |= QRect(item->column(), item->row(), item->columnCount(), item->rowCount());
    }
    return bounds.isNull() ? QRect(0, 0, 1, 1) : bounds;
}

QRect MediaLayoutViewModel::getNewItemPosition(int w, int h) const
{
    CLOG_DEBUG(kMediaLayoutViewModelDropsTag, "getNewItemPosition(), w={}, h={}", w, h);
    const QRect bounds = itemsBoundingRect();
    return getNewItemPositionWithStartPos(w, h, bounds.left(), bounds.top());
}

QRect MediaLayoutViewModel::getNewItemPositionWithStartPos(int w, int h, int startX, int startY) const
{
    CLOG_DEBUG(kMediaLayoutViewModelDropsTag, "getNewItemPositionWithStartPos(), w={}, h={}, startX={}, startY={}", w, h, startX, startY);
    // A rectangle of no cells overlaps nothing: the start itself is free.
    const auto isFree = [&](qint64 x, qint64 y) {
        return std::none_of(m_items.cbegin(), m_items.cend(), [&](const MediaLayoutItemViewModel* item) {
            return blocks(*item) && overlaps(x, y, w, h, *item);
        });
    };
    // Growing squares: the new column top to bottom, then the new row left
    // to right. Ends because finitely many items block finitely many cells.
    for (int s = 0;; ++s) {
        for (int dy = 0; dy < s; ++dy) {
            if (isFree(qint64(startX) + s, qint64(startY) + dy))
                return QRect(startX + s, startY + dy, w, h);
        }
        for (int dx = 0; dx <= s; ++dx) {
            if (isFree(qint64(startX) + dx, qint64(startY) + s))
                return QRect(startX + dx, startY + s, w, h);
        }
    }
}

// ---- drop lists -------------------------------------------------------------------------------

QVariantList MediaLayoutViewModel::namedAndSorted(QList<OpenLayoutItem>& entries) const
{
    if (m_link) {
        for (OpenLayoutItem& entry : entries) {
            QString name;
            if (m_link->ItemName(entry.itemTypeId, entry.itemId, entry.subId, name))
                entry.name = name;
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const OpenLayoutItem& a, const OpenLayoutItem& b) { return a.name < b.name; });
    QVariantList list;
    list.reserve(entries.size());
    for (const OpenLayoutItem& entry : qAsConst(entries))
        list.append(QVariant::fromValue(entry));
    return list;
}

QVariantList MediaLayoutViewModel::buildDropList(const std::set<std::string>& channels,
                                                 const std::set<std::string>& webpages,
                                                 const std::set<std::string>& localFiles) const
{
    QList<OpenLayoutItem> entries;
    for (const std::string& key : channels) {
        const auto split = key.find('_');
        if (split == std::string::npos) {
            CLOG_INFO(kMediaLayoutViewModelDropsTag, "buildDropList(), channel parse failed, channel={}", key);
            continue;
        }
        entries.append(OpenLayoutItem(OpenLayoutItem::Channel, trimmed(key.substr(0, split)),
                                      trimmed(key.substr(split + 1))));
    }
    for (const std::string& id : webpages)
        entries.append(OpenLayoutItem(OpenLayoutItem::Webpage, QString::fromStdString(id)));
    for (const std::string& file : localFiles)
        entries.append(OpenLayoutItem(OpenLayoutItem::LocalResource, QString::fromStdString(file)));
    return namedAndSorted(entries);
}

QVariantList MediaLayoutViewModel::parseDragItemListModel(DragItemListModel* source) const
{
    if (!source) {
        CLOG_WARN(kMediaLayoutViewModelDropsTag, "parseDragItemListModel(), source is null");
        return {};
    }
    if (m_isMaskingMode)
        return parseDragItemListModelForMaskingMode(source);

    const QList<DragItemModel*> dragged = source->itemList();
    CLOG_DEBUG(kMediaLayoutViewModelDropsTag, "parseDragItemListModel(), size={}", dragged.size());
    std::set<std::string> channels, layouts, sequences, webpages, localFiles;
    for (const DragItemModel* item : dragged) {
        const std::string uuid = item->uuid().toStdString();
        CLOG_DEBUG(kMediaLayoutViewModelDropsTag, "DragItemModel type={}, uuid={}", item->itemType(), uuid);
        if (item->itemType() == LayoutItemTypes::TreeGroup) {
            if (m_link)
                m_link->AllResourcesInGroup(uuid, channels, webpages);
            continue;
        }
        const auto kind = LayoutItemTypes::openTypeFromTreeType(item->itemType());
        if (!kind)
            continue;
        switch (*kind) {
        case OpenLayoutItem::Channel: channels.insert(uuid); break;
        case OpenLayoutItem::Webpage: webpages.insert(uuid); break;
        case OpenLayoutItem::LocalResource: localFiles.insert(uuid); break;
        case OpenLayoutItem::Layout: layouts.insert(uuid); break;
        case OpenLayoutItem::Sequence: sequences.insert(uuid); break;
        }
    }

    // A sequence or a layout is opened whole, in place of the grid's
    // content, so it wins over single items; a sequence wins over a layout.
    const auto whole = [this](OpenLayoutItem::TypeId kind, const std::set<std::string>& ids) {
        QList<OpenLayoutItem> entries;
        for (const std::string& id : ids)
            entries.append(OpenLayoutItem(kind, QString::fromStdString(id)));
        return namedAndSorted(entries);
    };
    if (!sequences.empty())
        return whole(OpenLayoutItem::Sequence, sequences);
    if (!layouts.empty())
        return whole(OpenLayoutItem::Layout, layouts);
    return buildDropList(channels, webpages, localFiles);
}

QVariantList MediaLayoutViewModel::parseDragItemListModelForMaskingMode(DragItemListModel* source) const
{
    if (!source)
        return {};
    const QList<DragItemModel*> dragged = source->itemList();
    qDebug() << "parseDragItemListModelForMaskingMode" << dragged.size();
    CLOG_DEBUG(kMediaLayoutViewModelDropsTag, "parseDragItemListModelForMaskingMode(), size={}", dragged.size());
    std::set<std::string> file;
    for (const DragItemModel* item : dragged) {
        CLOG_DEBUG(kMediaLayoutViewModelDropsTag, "DragItemModel type={}, uuid={}", item->itemType(), item->uuid().toStdString());
        if (item->itemType() != LayoutItemTypes::TreeLocalFile)
            continue;
        qDebug() << "parseDragItemListModelForMaskingMode" << item->uuid();
        if (item->uuid().endsWith(QLatin1String(".kvx")) || item->uuid().endsWith(QLatin1String(".qel"))) {
            qDebug() << "parseDragItemListModelForMaskingMode insert" << item->uuid();
            file.insert(item->uuid().toStdString());
            break;
        }
    }
    return buildDropList({}, {}, file);
}

QVariantList MediaLayoutViewModel::getChannelsInGroup(const QString& groupID) const
{
    std::set<std::string> channels, webpages;
    if (m_link)
        m_link->AllResourcesInGroup(groupID.toStdString(), channels, webpages);
    return buildDropList(channels, webpages, {});
}

} // namespace Corvane::Media
