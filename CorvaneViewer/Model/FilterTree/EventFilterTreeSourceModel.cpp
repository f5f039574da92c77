/*
 * Builds a tree of event names with translated labels and keeps it in step with the names
 * currently known. There are two kinds of content, each with its own source and builder:
 * currentEventData with buildEventItems, and currentEventSearchTypes with buildEventSearchItems. A
 * builder takes names out of its set as it places them, and what is left over is added in sorted
 * order. The set methods clear the tree first, while the update methods compare the names with
 * m_itemMap, then add and remove only the differences. m_itemMap leads from a name to its node,
 * for groups as well as leaves, and has to change together with the tree.
 */
#include "EventFilterTreeSourceModel.h"

#include <BaseTreeItemInfo.h>
#include <TreeItemModel.h>
#include <TreeLog.h>

#include <Define/CorvaneItemStatus.h>
#include <Define/CorvaneItemType.h>
#include <Locale/LanguageManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>
#include <QUuid>

#include <initializer_list>

using ItemKind = CorvaneViewerDefine::CorvaneItemType;
using ItemState = CorvaneViewerDefine::CorvaneItemStatus;

namespace {

// Both the key in m_itemMap and the label source of the group that takes the names buildEventItems
// has no place for.
const QString kDynamicEvent = QStringLiteral("DynamicEvent");
// One of the four disconnection names stands for all of them in the tree and in m_itemMap.
const QString kMergedDisconnection = QStringLiteral("SystemEvent.CoreService.DeviceDisconnectedByService");

// A set in Qt's debug form, for the log lines.
QString DebugText(const QSet<QString>& names)
{
    QString text;
    // The temporary QDebug writes out its buffer when it is destroyed at the end of this
    // statement, so text is complete on the next one. The trim takes off the space QDebug puts
    // after a value.
    QDebug(&text) << names;
    return text.trimmed();
}

// Names left over after the rules, in a stable order.
QStringList Sorted(const QSet<QString>& names)
{
    // The iteration order of a QSet can differ from run to run; without the sort the leftover
    // items would change places.
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

// Only asks and leaves the set as it is, so the builders can still take the names out afterwards.
bool AnyOf(const QSet<QString>& names, std::initializer_list<const char*> candidates)
{
    for (const char* name : candidates)
        if (names.contains(QLatin1String(name)))
            return true;
    return false;
}

} // namespace

EventFilterTreeSourceModel::EventFilterTreeSourceModel(QObject* parent)
    : EventFilterTreeSourceModel(QCoreServiceManager::Instance(), parent)
{
}

// The bridge may be null; the event names are then the defaults alone and the search types are
// empty. Nothing is connected here and the tree holds just its root until one of the set or update
// methods runs.
EventFilterTreeSourceModel::EventFilterTreeSourceModel(QCoreServiceManager* bridge, QObject* parent)
    : BaseTreeModel(parent)
    , m_bridge(bridge)
{
    m_roleNames.insert(DisplayRole, QByteArrayLiteral("display"));
    auto* info = new BaseTreeItemInfo(this);
    info->setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    info->setItemType(ItemKind::MainRoot);
    info->setItemStatus(ItemState::Normal);
    info->setDisplayName(displayNameOf(tr("Root")));
    // The root is never shown as a row: its children are announced under an invalid parent index.
    m_rootItem = new TreeItemModel(info, nullptr);
    // Each of these names has a fixed place in buildEventItems, so none of them ends up in the
    // dynamic group.
    for (const char* name :
         {"MotionDetection", "FaceDetection", "Videoloss.Start", "Videoloss.End", "Tampering", "AudioDetection",
          "VideoAnalytics.Passing", "VideoAnalytics.Intrusion", "VideoAnalytics.Entering", "VideoAnalytics.Exiting",
          "VideoAnalytics.Appearing", "VideoAnalytics.Disappearing", "VideoAnalytics.Loitering", "Tracking.Start",
          "Tracking.End", "DefocusDetection", "FogDetection", "AudioAnalytics.Scream", "AudioAnalytics.Gunshot",
          "AudioAnalytics.Explosion", "AudioAnalytics.GlassBreak", "NetworkAlarmInput"})
        m_defaultEventTypes.insert(QString::fromLatin1(name));
}

EventFilterTreeSourceModel::~EventFilterTreeSourceModel()
{
    clearTree();
}

QString EventFilterTreeSourceModel::displayNameOf(const QString& name)
{
    Corvane::LanguageManager* language = Corvane::LanguageManager::getInstance();
    // Without a language manager the name itself serves as the translation key.
    // QCoreApplication::translate gives back the key when it finds no translation, so the fallback
    // to the name below is just for an empty result.
    const QString key = language ? language->convertEventTypeToTranslateKey(name) : name;
    const QString translated = QCoreApplication::translate("CorvaneLinguist", key.toUtf8().constData());
    return translated.isEmpty() ? name : translated;
}

// Finds groups as well as leaves, by untranslated name; an unknown name gives an invalid index.
QModelIndex EventFilterTreeSourceModel::getIndexByValue(QString event) const
{
    TreeItemModel* node = m_itemMap.value(event, nullptr);
    return node ? indexFromItem(node) : QModelIndex();
}

// Call this once per model: every call adds a connection, and the handler runs once for each.
void EventFilterTreeSourceModel::connectCoreService()
{
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &EventFilterTreeSourceModel::onCoreServiceEvent);
}

// Updates from currentEventData and not from the search types, so the connection suits a tree
// filled by setAllEventData.
void EventFilterTreeSourceModel::onCoreServiceEvent(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 10001: // full information
    case 10012: // device added
    case 10013: // devices removed
        updateAllEventData();
        break;
    default:
        break;
    }
}

void EventFilterTreeSourceModel::setAlertAlarm()
{
    // Changes the default set only. The entry appears with the next setAllEventData or
    // updateAllEventData.
    m_defaultEventTypes.insert(QStringLiteral("AlertAlarm"));
}

Qt::ItemFlags EventFilterTreeSourceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    // The test is on children and not on the item type, so a group that has no leaves keeps the
    // flags of the base class.
    const TreeItemModel* node = itemFromIndex(index);
    if (node && node->childCount() > 0)
        result &= ~Qt::ItemIsSelectable;
    return result;
}

// Appends a node as the last child of parent and records it under its name. The caller must make
// sure the name is not in m_itemMap yet, since a second insert would replace the entry and the
// first node could no longer be found by name.
TreeItemModel* EventFilterTreeSourceModel::addChildItem(TreeItemModel* parent, int itemType, const QString& name)
{
    const int row = parent->childCount();
    beginInsertRows(parent == m_rootItem ? QModelIndex() : indexFromItem(parent), row, row);
    auto* info = new BaseTreeItemInfo(this);
    // The untranslated name doubles as the uuid; removeItems relies on this to find a group's key
    // in m_itemMap.
    info->setUuid(name);
    info->setItemType(itemType);
    info->setItemStatus(ItemState::Normal);
    info->setDisplayName(displayNameOf(name));
    auto* node = new TreeItemModel(info, parent);
    parent->appendChild(node);
    m_itemMap.insert(name, node);
    endInsertRows();
    return node;
}

void EventFilterTreeSourceModel::clearTree()
{
    beginResetModel();
    if (m_rootItem)
        m_rootItem->removeChildren();
    // The map is emptied within the same reset, so no name can lead to a node of the old tree.
    m_itemMap.clear();
    endResetModel();
}

QSet<QString> EventFilterTreeSourceModel::currentEventData() const
{
    // The defaults are in the result whatever the database says, so updateAllEventData does not
    // remove them.
    QSet<QString> names = m_defaultEventTypes;
    if (m_bridge && m_bridge->DB())
        names.unite(m_bridge->DB()->GetObjectDetectionTypes());
    return names;
}

QSet<QString> EventFilterTreeSourceModel::currentEventSearchTypes() const
{
    // Without a database the set is empty: setAllEventSearchType then yields no items, and
    // updateAllEventSearchType removes every leaf.
    return (m_bridge && m_bridge->DB()) ? m_bridge->DB()->GetDeviceEventTypes() : QSet<QString>();
}

// Places the names in the order of the statements below, which is the display order of a freshly
// cleared tree. During an update new items go to the end of their parent instead. The names must
// not be in the tree yet; the callers see to that by clearing it or by passing only names that
// m_itemMap lacks.
void EventFilterTreeSourceModel::buildEventItems(QSet<QString> names)
{
    // A leaf when the name is present; the name is taken either way.
    const auto leaf = [&](TreeItemModel* parent, const char* text) {
        const QString name = QString::fromLatin1(text);
        // QSet::remove tells whether the name was there, so one call both tests and takes it. What
        // no call takes counts as a leftover at the end.
        if (names.remove(name))
            addChildItem(parent, ItemKind::Event, name);
    };
    const auto leaves = [&](TreeItemModel* parent, std::initializer_list<const char*> texts) {
        for (const char* text : texts)
            leaf(parent, text);
    };
    // An existing group is reused, so an update appends to it.
    const auto group = [&](const char* text) {
        const QString name = QString::fromLatin1(text);
        // During an update the group may already stand in the tree; making it again would give two
        // rows of one name and lose the first from m_itemMap.
        TreeItemModel* node = m_itemMap.value(name, nullptr);
        return node ? node : addChildItem(m_rootItem, ItemKind::EventGroup, name);
    };

    leaves(m_rootItem, {"AlertAlarm", "MotionDetection"});
    // The bare group name counts too, so it opens the group even without a leaf. It is then taken
    // out, or it would show up again among the leftovers. "Tampering" sits in this group although
    // its name lacks the prefix.
    if (AnyOf(names, {"VideoAnalytics", "VideoAnalytics.Passing", "VideoAnalytics.Intrusion", "VideoAnalytics.Entering",
                      "VideoAnalytics.Exiting", "VideoAnalytics.Appearing", "VideoAnalytics.Disappearing",
                      "VideoAnalytics.Loitering", "Tampering"})) {
        TreeItemModel* node = group("VideoAnalytics");
        names.remove(QStringLiteral("VideoAnalytics"));
        leaves(node, {"VideoAnalytics.Passing", "VideoAnalytics.Intrusion", "VideoAnalytics.Entering",
                      "VideoAnalytics.Exiting", "VideoAnalytics.Appearing", "VideoAnalytics.Disappearing", "Tampering",
                      "VideoAnalytics.Loitering"});
    }
    leaves(m_rootItem, {"FaceDetection", "DefocusDetection", "FogDetection", "AudioDetection"});
    if (AnyOf(names, {"AudioAnalytics", "AudioAnalytics.Scream", "AudioAnalytics.Gunshot", "AudioAnalytics.Explosion",
                      "AudioAnalytics.GlassBreak"})) {
        TreeItemModel* node = group("AudioAnalytics");
        names.remove(QStringLiteral("AudioAnalytics"));
        leaves(node, {"AudioAnalytics.Scream", "AudioAnalytics.Gunshot", "AudioAnalytics.Explosion",
                      "AudioAnalytics.GlassBreak"});
    }
    if (AnyOf(names, {"Tracking.Start", "Tracking.End"})) {
        TreeItemModel* node = group("Tracking");
        names.remove(QStringLiteral("Tracking"));
        leaves(node, {"Tracking.Start", "Tracking.End"});
    }
    if (AnyOf(names, {"Videoloss.Start", "Videoloss.End"})) {
        TreeItemModel* node = group("Videoloss");
        names.remove(QStringLiteral("Videoloss"));
        leaves(node, {"Videoloss.Start", "Videoloss.End"});
    }
    leaves(m_rootItem,
           {"NetworkAlarmInput", "SystemEvent.DualSMPSFail", "SystemEvent.FanError", "SystemEvent.CPUFanError",
            "SystemEvent.FrameFanError", "SystemEvent.LeftFanError", "SystemEvent.RightFanError",
            "SystemEvent.HDDFull", "SystemEvent.SDFull", "SDFull", "SystemEvent.NASFull", "SystemEvent.HDDNone",
            "SystemEvent.HDDFail", "SystemEvent.SDFail", "SystemEvent.NASFail", "SDFail", "SystemEvent.HDDError",
            "SystemEvent.RAIDDegrade", "SystemEvent.RAIDRebuildStart", "SystemEvent.RAIDFail",
            "SystemEvent.iSCSIDisconnect", "SystemEvent.NASDisconnect", "SystemEvent.RecordFiltering",
            "SystemEvent.RecordingError", "SystemEvent.CpuOverload", "SystemEvent.NetTxTrafficOverflow",
            "SystemEvent.NetCamTrafficOverFlow", "SystemEvent.VPUError", "SystemEvent.MemoryError",
            "SystemEvent.LowFps", "LowFps", "SystemEvent.NewFWAvailable",
            "SystemEvent.CoreService.DeviceConnected"});
    // The four ways a device is disconnected share one entry.
    bool disconnected = false;
    // The remove stands left of the "||" so that it runs for all four names; the other way round,
    // the first hit would leave the rest of them to the dynamic group.
    for (const char* text :
         {"SystemEvent.CoreService.DeviceDisconnectedByService", "SystemEvent.CoreService.DeviceDisconnectedWithError",
          "SystemEvent.CoreService.DeviceDisconnectedWithRestriction",
          "SystemEvent.CoreService.DeviceDisconnectedWithUnauthorized"})
        disconnected = names.remove(QString::fromLatin1(text)) || disconnected;
    // Names merged away never enter m_itemMap, so a later update passes them in again. This check
    // keeps that from adding a second entry.
    if (disconnected && !m_itemMap.contains(kMergedDisconnection))
        addChildItem(m_rootItem, ItemKind::Event, kMergedDisconnection);
    leaves(m_rootItem,
           {"SystemEvent.CoreService.FirmwareUpgrade", "User Login", "Backup Settings", "Restore Settings",
            "Initialize Settings", "Log Settings", "User Settings", "User Group Settings", "Event Rule Settings",
            "Schedule Settings", "Device Settings", "Channel Settings", "Device Status", "PTZ Control",
            "Watching Live", "Watching Playback", "Exporting Video", "Software upgrade tried",
            "SystemEvent.CoreService.DeviceAccountDeleted", "Entering", "Exiting", "Passing"});
    if (names.isEmpty())
        return;
    // If an update brings an unknown name, it joins the existing group. When the group is new, its
    // own name is taken out of the set so that it does not also become a leaf inside itself.
    TreeItemModel* dynamic = m_itemMap.value(kDynamicEvent, nullptr);
    if (!dynamic) {
        dynamic = addChildItem(m_rootItem, ItemKind::EventGroup, kDynamicEvent);
        names.remove(kDynamicEvent);
    }
    for (const QString& name : Sorted(names))
        addChildItem(dynamic, ItemKind::Event, name);
}

// The counterpart of buildEventItems for search types, under the same rule that the names are not
// in the tree yet. Its names differ ("VideoAnalysis" here, "VideoAnalytics" there), and "Tracking"
// and "Videoloss" are plain leaves and not groups.
void EventFilterTreeSourceModel::buildEventSearchItems(QSet<QString> names)
{
    const auto leaves = [&](TreeItemModel* parent, std::initializer_list<const char*> texts) {
        for (const char* text : texts) {
            const QString name = QString::fromLatin1(text);
            if (names.remove(name))
                addChildItem(parent, ItemKind::Event, name);
        }
    };
    const auto group = [&](const char* text) {
        const QString name = QString::fromLatin1(text);
        TreeItemModel* node = m_itemMap.value(name, nullptr);
        return node ? node : addChildItem(m_rootItem, ItemKind::EventGroup, name);
    };

    // "All" gets no item. As it never enters m_itemMap, an update may pass it in again, and it is
    // dropped here each time.
    names.remove(QStringLiteral("All"));
    leaves(m_rootItem, {"Normal", "Manual", "MotionDetection"});
    if (AnyOf(names, {"VideoAnalysis", "VideoAnalysis.Passing", "VideoAnalysis.Entering", "VideoAnalysis.Exiting",
                      "VideoAnalysis.Appearing", "VideoAnalysis.Disappearing", "VideoAnalysis.Loitering",
                      "VideoAnalysis.Intrusion"})) {
        TreeItemModel* node = group("VideoAnalysis");
        names.remove(QStringLiteral("VideoAnalysis"));
        leaves(node, {"VideoAnalysis.Passing", "VideoAnalysis.Entering", "VideoAnalysis.Exiting",
                      "VideoAnalysis.Appearing", "VideoAnalysis.Disappearing", "VideoAnalysis.Loitering",
                      "VideoAnalysis.Intrusion"});
    }
    leaves(m_rootItem,
           {"FaceDetection", "TamperingDetection", "Tracking", "DefocusDetection", "FogDetection", "AudioDetection"});
    if (AnyOf(names, {"AudioAnalysis", "AudioAnalysis.Scream", "AudioAnalysis.Gunshot", "AudioAnalysis.Explosion",
                      "AudioAnalysis.GlassBreak"})) {
        TreeItemModel* node = group("AudioAnalysis");
        names.remove(QStringLiteral("AudioAnalysis"));
        leaves(node, {"AudioAnalysis.Scream", "AudioAnalysis.Gunshot", "AudioAnalysis.Explosion",
                      "AudioAnalysis.GlassBreak"});
    }
    leaves(m_rootItem, {"AlarmInput", "Videoloss", "ObjectDetection.Vehicle", "ObjectDetection.Face",
                        "ObjectDetection.Person", "FaceRecognition", "ObjectDetection.LicensePlate"});
    // Leftovers go straight under the root, with no group of their own.
    for (const QString& name : Sorted(names))
        addChildItem(m_rootItem, ItemKind::Event, name);
}

void EventFilterTreeSourceModel::setAllEventData()
{
    const QSet<QString> names = currentEventData();
    treeDebug("EventFilterTreeSourceModel setAllEventData: {}", DebugText(names));
    clearTree();
    buildEventItems(names);
}

void EventFilterTreeSourceModel::setAllEventSearchType()
{
    clearTree();
    buildEventSearchItems(currentEventSearchTypes());
}

// Shows the caller's names without adding the defaults. A later updateAllEventData compares with
// currentEventData and removes those leaves that are not in it.
void EventFilterTreeSourceModel::setEventData(QSet<QString> events)
{
    clearTree();
    buildEventItems(std::move(events));
}

void EventFilterTreeSourceModel::setEventSearchType(QSet<QString> types)
{
    clearTree();
    buildEventSearchItems(std::move(types));
}

void EventFilterTreeSourceModel::updateAllEventData()
{
    const QSet<QString> current = currentEventData();
    QSet<QString> added;
    for (const QString& name : current)
        if (!m_itemMap.contains(name))
            added.insert(name);
    treeDebug("EventFilterTreeSourceModel addedEvent: {}", DebugText(added));
    // Adding comes before removing so that a group survives a change of its leaves. If
    // "Tracking.Start" gives way to "Tracking.End", the new leaf joins the existing group first,
    // and the removal then finds one child left. In the other order the group would vanish and be
    // made anew at the end of the root.
    buildEventItems(added);
    QSet<QString> removed;
    // The names are collected first because removeItems changes m_itemMap, which must not happen
    // while it is being iterated. Groups are passed over: their names need not be in the source,
    // and removeItems drops them once they are empty.
    for (auto it = m_itemMap.cbegin(); it != m_itemMap.cend(); ++it)
        if (it.value()->itemType() == ItemKind::Event && !current.contains(it.key()))
            removed.insert(it.key());
    treeDebug("EventFilterTreeSourceModel removedEvent: {}", DebugText(removed));
    removeItems(removed);
}

void EventFilterTreeSourceModel::updateAllEventSearchType()
{
    const QSet<QString> current = currentEventSearchTypes();
    QSet<QString> added;
    for (const QString& name : current)
        if (!m_itemMap.contains(name))
            added.insert(name);
    // The same order as in updateAllEventData, for the same reason: a group that gains and loses
    // leaves in one update stays in place.
    buildEventSearchItems(added);
    QSet<QString> removed;
    for (auto it = m_itemMap.cbegin(); it != m_itemMap.cend(); ++it)
        if (it.value()->itemType() == ItemKind::Event && !current.contains(it.key()))
            removed.insert(it.key());
    removeItems(removed);
}

void EventFilterTreeSourceModel::removeItems(const QSet<QString>& names)
{
    for (const QString& name : names) {
        // Takes the entry out of the map at once; a name without a node is skipped.
        TreeItemModel* node = m_itemMap.take(name);
        if (!node)
            continue;
        TreeItemModel* parent = node->parentItem();
        // The row is asked for anew for each name, since earlier removals move the later siblings
        // up.
        const int row = node->row();
        if (!parent || row < 0)
            continue;
        beginRemoveRows(parent == m_rootItem ? QModelIndex() : indexFromItem(parent), row, row);
        parent->removeChild(row);
        endRemoveRows();
        // A group whose last leaf went goes with it; the root stays.
        if (parent != m_rootItem && parent->itemType() != ItemKind::MainRoot && parent->childCount() == 0) {
            TreeItemModel* grand = parent->parentItem();
            const int groupRow = parent->row();
            if (!grand || groupRow < 0)
                continue;
            // The key is read while the group is still in the tree. If the entry stayed, the
            // builders would find it on the next update and hang new leaves on a node that is no
            // longer in the tree. After "Tracking.Start" and "Tracking.End" have both gone,
            // "Tracking" goes here too, and a later update makes the group again.
            m_itemMap.remove(parent->uuid());
            beginRemoveRows(grand == m_rootItem ? QModelIndex() : indexFromItem(grand), groupRow, groupRow);
            grand->removeChild(groupRow);
            endRemoveRows();
        }
    }
}
