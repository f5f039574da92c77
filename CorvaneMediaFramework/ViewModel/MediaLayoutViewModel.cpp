/*
 * Holds one layout as a map of items by id plus scalar properties, and moves it between QML,
 * sibling models and the core. Records come in through loadFromCoreService, which rebuilds the
 * items, and go out through toLayout and SaveLayout. The core's save event then brings the stored
 * record to applySavedLayout, which reloads the model in place or, for a grid, publishes a
 * temporary one. The sync methods carry edits between models by copying items, so no item object
 * is shared that way. m_items is the real store; m_itemList is a snapshot of it for QML.
 */
#include "MediaLayoutViewModel.h"

#include "CoreLink/IMediaCoreLink.h"
#include "LayoutItemTypes.h"
#include "Log.h"
#include "Player/CorvaneMediaPlayer.h"

#include <Events/CoreDeviceEvents.h>
#include <Events/CoreLayoutEvents.h>
#include <Events/CoreViewerEvents.h>
#include <Requests/ServiceLayoutRequests.h>
#include <Settings/QLocalSettings.h>

#include <QUuid>

#include <map>

namespace Corvane::Media {

namespace {

constexpr const char* kMediaLayoutViewModelTag = "[MediaLayoutViewModel] ";

// Core event type ids this model follows.
constexpr int kFullInfoEvent = 10001;
constexpr int kSaveLayoutEvent = 10006;
constexpr int kSaveWebpageEvent = 10010;
constexpr int kRemoveDevicesEvent = 10013;
constexpr int kSaveChannelsEvent = 10023;
// Carries many layouts keyed by id, so the model looks itself up there, whereas kSaveLayoutEvent
// carries one layout whose id is compared.
constexpr int kSaveLayoutsEvent = 10038;
constexpr int kUpdateVerifyResultEvent = 10042;

// Gives a fresh 36-character id without the braces QUuid adds by default. It serves as instance
// uuid, as first layout id, and as the id of a copied layout and its items.
QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// m_layoutId is initialised from m_uuid, which works because the header declares m_uuid first;
// with the members reordered it would be read before it is constructed.
MediaLayoutViewModel::MediaLayoutViewModel(QObject* parent, bool subscribe)
    : QObject(parent)
    , m_link(CorvaneMediaPlayer::coreLink())
    , m_uuid(newUuid())
    , m_layoutId(m_uuid)
{
    // A temporary model passes false here, so it only carries one record and does not react to
    // later events.
    if (subscribe && m_link) {
        m_link->SubscribeEvents(this,
                                [this](const std::shared_ptr<EventBase>& event) { onCoreServiceEventTriggered(event); });
    }
    if (m_link) {
        // Read once, matching the CONSTANT properties. Without a link or settings the header's
        // defaults of 64 and 8 stay in force.
        if (const QPointer<QLocalSettings> settings = m_link->Settings()) {
            m_maxVideoItems = settings->maxLayoutVideoItems();
            m_maxWebItems = settings->maxLayoutWebItems();
        }
    }
    readLoginUser();
    CLOG_DEBUG(kMediaLayoutViewModelTag, "MediaLayoutViewModel(), has parent={}, uuid={}, loginID={}", parent != nullptr,
               m_uuid.toStdString(), m_loginId.toStdString());
}

// Items whose parent is this model are deleted later, in the QObject destructor. That drops the
// connections before it deletes children, so forgetItem does not run on a map already destroyed.
MediaLayoutViewModel::~MediaLayoutViewModel()
{
    CLOG_DEBUG(kMediaLayoutViewModelTag, "~MediaLayoutViewModel(), uuid={}", m_uuid.toStdString());
}

// Compares before writing, so a repeated full-info event with the same login emits nothing.
// Without a link the login id stays empty and userAdmin stays at its default of true.
void MediaLayoutViewModel::readLoginUser()
{
    if (!m_link)
        return;
    const QString loginId = QString::fromStdString(m_link->GetLoginId());
    const bool admin = m_link->IsLoginUserAdmin();
    if (loginId != m_loginId) {
        m_loginId = loginId;
        emit loginIdChanged();
    }
    if (admin != m_userAdmin) {
        m_userAdmin = admin;
        emit userAdminChanged();
    }
}

// ---- properties -------------------------------------------------------------------------------

void MediaLayoutViewModel::setName(const QString& value)
{
    // The early return also protects saveStatus: writing the present name again does not mark the
    // layout unsaved.
    if (m_name == value)
        return;
    m_name = value;
    emit nameChanged();
    setSaveStatus(false);
}

void MediaLayoutViewModel::setLayoutId(const QString& value)
{
    if (m_layoutId == value)
        return;
    m_layoutId = value;
    emit layoutIdChanged();
}

// Leaves saveStatus alone, which matters because toLayout may fill in an empty owner while a save
// is being built.
void MediaLayoutViewModel::setOwnerId(const QString& value)
{
    if (m_ownerId == value)
        return;
    m_ownerId = value;
    emit ownerIdChanged();
}

void MediaLayoutViewModel::setLocked(bool value)
{
    if (m_locked == value)
        return;
    m_locked = value;
    emit lockedChanged();
    setSaveStatus(false);
    // Every item takes the lock whatever its type, unlike the fill mode and profile, which go to
    // selected types.
    for (MediaLayoutItemViewModel* item : qAsConst(m_items))
        item->setLocked(value);
}

void MediaLayoutViewModel::setCellRatioW(int value)
{
    if (m_cellRatioW == value)
        return;
    m_cellRatioW = value;
    emit cellRatioWChanged();
    setSaveStatus(false);
}

void MediaLayoutViewModel::setCellRatioH(int value)
{
    if (m_cellRatioH == value)
        return;
    m_cellRatioH = value;
    emit cellRatioHChanged();
    setSaveStatus(false);
}

// Picture settings of the whole layout reach the items that show video; the
// items' own itemUpdated then marks the layout unsaved where it applies.
void MediaLayoutViewModel::setLayoutFillMode(ItemFillMode value)
{
    if (m_layoutFillMode == value)
        return;
    m_layoutFillMode = value;
    emit layoutFillModeChanged();
    // Images, web pages and zoom targets are passed over and keep the fill mode they have.
    for (MediaLayoutItemViewModel* item : qAsConst(m_items)) {
        if (item->itemType() == MediaLayoutItemViewModel::Camera
            || item->itemType() == MediaLayoutItemViewModel::LocalResource)
            item->setItemFillMode(value);
    }
}

void MediaLayoutViewModel::setLayoutProfile(ItemProfile value)
{
    if (m_layoutProfile == value)
        return;
    m_layoutProfile = value;
    emit layoutProfileChanged();
    // Narrower than the fill mode: a local file takes the layout's fill mode but not its stream
    // profile.
    for (MediaLayoutItemViewModel* item : qAsConst(m_items)) {
        if (item->itemType() == MediaLayoutItemViewModel::Camera)
            item->setItemProfile(value);
    }
}

// Reaches all items but does not touch saveStatus, as toLayout writes no video status into the
// layout record.
void MediaLayoutViewModel::setVideoStatus(bool value)
{
    if (m_videoStatus == value)
        return;
    m_videoStatus = value;
    emit videoStatusChanged();
    for (MediaLayoutItemViewModel* item : qAsConst(m_items))
        item->setVideoStatus(value);
}

// Signals only on a transition, so a run of edits after a load gives a single saveStatusChanged.
void MediaLayoutViewModel::setSaveStatus(bool value)
{
    if (m_saveStatus == value)
        return;
    m_saveStatus = value;
    CLOG_DEBUG(kMediaLayoutViewModelTag, "setSaveStatus(), {}", value);
    emit saveStatusChanged();
}

// This flag decides three things: whether applySavedLayout reloads in place or publishes a
// temporary model, whether SaveLayout remembers a copy's id, and whether the grid-only events are
// handled. It has to be set before any of them happens.
void MediaLayoutViewModel::setViewingGridViewModel(bool value)
{
    if (m_viewingGridViewModel == value)
        return;
    m_viewingGridViewModel = value;
    emit viewingGridViewModelChanged();
}

void MediaLayoutViewModel::setIsMaskingMode(bool value)
{
    m_isMaskingMode = value;
    emit isMaskingModeChanged();
}

// ---- the list property ------------------------------------------------------------------------

QQmlListProperty<MediaLayoutItemViewModel> MediaLayoutViewModel::layoutItems()
{
    // QHash keeps no defined order, so the items come out in arbitrary order. Each read refills
    // the same member, which list properties handed out earlier also point to.
    m_itemList = m_items.values();
    return QQmlListProperty<MediaLayoutItemViewModel>(this, &m_itemList, &listAppend, &listCount, &listAt,
                                                      &listClear, &listReplace, &listRemoveLast);
}

// Acts on the snapshot behind list->data and not on m_items, as do the other list functions;
// addItem and removeItem are the ways to change the map.
void MediaLayoutViewModel::listAppend(QQmlListProperty<MediaLayoutItemViewModel>* list,
                                      MediaLayoutItemViewModel* item)
{
    static_cast<QList<MediaLayoutItemViewModel*>*>(list->data)->append(item);
}

int MediaLayoutViewModel::listCount(QQmlListProperty<MediaLayoutItemViewModel>* list)
{
    return static_cast<QList<MediaLayoutItemViewModel*>*>(list->data)->size();
}

MediaLayoutItemViewModel* MediaLayoutViewModel::listAt(QQmlListProperty<MediaLayoutItemViewModel>* list, int index)
{
    auto* items = static_cast<QList<MediaLayoutItemViewModel*>*>(list->data);
    // An index outside the list gives null instead of reaching past the end, which QList::at would
    // not check in a release build.
    return index >= 0 && index < items->size() ? items->at(index) : nullptr;
}

void MediaLayoutViewModel::listClear(QQmlListProperty<MediaLayoutItemViewModel>* list)
{
    // Drops the pointers only; the items themselves live on.
    static_cast<QList<MediaLayoutItemViewModel*>*>(list->data)->clear();
}

void MediaLayoutViewModel::listReplace(QQmlListProperty<MediaLayoutItemViewModel>* list, int index,
                                       MediaLayoutItemViewModel* item)
{
    auto* items = static_cast<QList<MediaLayoutItemViewModel*>*>(list->data);
    if (index >= 0 && index < items->size())
        items->replace(index, item);
}

void MediaLayoutViewModel::listRemoveLast(QQmlListProperty<MediaLayoutItemViewModel>* list)
{
    auto* items = static_cast<QList<MediaLayoutItemViewModel*>*>(list->data);
    if (!items->isEmpty())
        items->removeLast();
}

// ---- items ------------------------------------------------------------------------------------

void MediaLayoutViewModel::addItem(MediaLayoutItemViewModel* itemModel)
{
    if (!itemModel)
        return;
    CLOG_DEBUG(kMediaLayoutViewModelTag, "addItem={}", itemModel->itemId().toStdString());
    // The item already stored keeps its place. A rejected one is neither stored nor connected, and
    // stays with whatever parent it has.
    if (m_items.contains(itemModel->itemId())) {
        CLOG_WARN(kMediaLayoutViewModelTag, "addItem() failed, already exist itemId={}", itemModel->itemId().toStdString());
        return;
    }
    insertItem(itemModel);
    // Made only after the item is accepted; removeItem and loadFromCoreService undo it with their
    // blanket disconnect.
    connect(itemModel, &MediaLayoutItemViewModel::itemUpdated, this, &MediaLayoutViewModel::onItemUpdated);
    setSaveStatus(false);
}

// An item that someone else deletes (QML owns the items it lends us) leaves
// the map with it, so the map never holds a freed item.
void MediaLayoutViewModel::insertItem(MediaLayoutItemViewModel* item)
{
    m_items.insert(item->itemId(), item);
    // The typed pointer is kept and only compared: by the time destroyed is
    // emitted the item is a mere QObject.
    connect(item, &QObject::destroyed, this, [this, item] { forgetItem(item); });
}

void MediaLayoutViewModel::forgetItem(const MediaLayoutItemViewModel* item)
{
    // Searches by pointer because itemId can no longer be read from an object in destruction.
    // erase returns the next position, so the loop steps forward itself only when nothing was
    // erased.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it.value() == item)
            it = m_items.erase(it);
        else
            ++it;
    }
    // The snapshot must lose the item as well, or a list property QML still holds would hand out a
    // freed pointer. The const_cast only matches the list's element type; nothing is written
    // through it.
    m_itemList.removeAll(const_cast<MediaLayoutItemViewModel*>(item));
}

void MediaLayoutViewModel::onItemUpdated()
{
    setSaveStatus(false);
}

void MediaLayoutViewModel::addNewItem(MediaLayoutItemViewModel::ItemType type,
                                      const std::function<void(MediaLayoutItemViewModel&)>& key)
{
    // Asked before the new item exists, so the answer cannot depend on it. The item starts one
    // cell wide and one high.
    const QRect position = getNewItemPosition(1, 1);
    auto* item = new MediaLayoutItemViewModel(this);
    item->setItemType(type);
    // The callback and initPosition run before addItem connects itemUpdated, so filling in the
    // fields does not call onItemUpdated; addItem then marks the layout unsaved once.
    key(*item);
    item->initPosition(position);
    addItem(item);
}

void MediaLayoutViewModel::addCameraItem(const QString& deviceId, const QString& channelId)
{
    // Capturing by reference holds because addNewItem runs the callback before it returns.
    addNewItem(MediaLayoutItemViewModel::Camera, [&](MediaLayoutItemViewModel& item) {
        item.setDeviceId(deviceId);
        item.setChannelId(channelId);
    });
}

void MediaLayoutViewModel::addLocalVideoItem(const QString& fileUrl)
{
    addNewItem(MediaLayoutItemViewModel::LocalResource,
               [&](MediaLayoutItemViewModel& item) { item.setLocalResource(QUrl(fileUrl)); });
}

void MediaLayoutViewModel::addLocalImageItem(const QString& fileUrl)
{
    // Uses the same setter as a local video, so only the item type tells them apart; it also keeps
    // setLayoutFillMode from reaching images.
    addNewItem(MediaLayoutItemViewModel::Image,
               [&](MediaLayoutItemViewModel& item) { item.setLocalResource(QUrl(fileUrl)); });
}

void MediaLayoutViewModel::addWebpageItem(const QString& webPageId)
{
    addNewItem(MediaLayoutItemViewModel::Webpage,
               [&](MediaLayoutItemViewModel& item) { item.setWebPageId(webPageId); });
}

void MediaLayoutViewModel::removeItem(const QString& itemId, bool changeSaveStstus)
{
    CLOG_DEBUG(kMediaLayoutViewModelTag, "removeItem={}", itemId.toStdString());
    // take removes the entry and returns null for an unknown id, so lookup and removal are one
    // step.
    MediaLayoutItemViewModel* item = m_items.take(itemId);
    if (!item) {
        CLOG_WARN(kMediaLayoutViewModelTag, "removeItem() failed, could not find itemId={}", itemId.toStdString());
        return;
    }
    // Comes before the delete, which would otherwise emit destroyed and call forgetItem for an
    // item already out of the map. A lent item also stops reporting changes to this model.
    disconnect(item, nullptr, this, nullptr);
    m_itemList.removeAll(item);
    // Only items parented to this model are deleted; a lent one is left to its owner.
    if (item->parent() == this)
        delete item;
    // Passing false takes an item out without marking the layout unsaved.
    if (changeSaveStstus)
        setSaveStatus(false);
}

// ---- load and save ----------------------------------------------------------------------------

void MediaLayoutViewModel::loadFromCoreService(const Core::Layout& layout)
{
    CLOG_DEBUG(kMediaLayoutViewModelTag, "loadFromCoreService(), uuid={}", m_uuid.toStdString());
    // Items of our own die here; items others lent us are only dropped.
    const QList<MediaLayoutItemViewModel*> old = findChildren<MediaLayoutItemViewModel*>(QString(), Qt::FindDirectChildrenOnly);
    // Disconnected first, so the deletions below do not each trigger a forgetItem search.
    for (MediaLayoutItemViewModel* item : qAsConst(m_items))
        disconnect(item, nullptr, this, nullptr);
    // Both containers are emptied before the items are deleted, so neither holds a freed pointer
    // at any moment. The deletion works from the child list, which also finds items displaced from
    // the map by a duplicate id.
    m_items.clear();
    m_itemList.clear();
    qDeleteAll(old);

    // The members are assigned directly, so no per-field change signal fires and saveStatus does
    // not flip during the load.
    m_name = QString::fromStdString(layout.name);
    m_layoutId = QString::fromStdString(layout.layoutID);
    m_ownerId = QString::fromStdString(layout.userName);
    m_locked = layout.locked;
    // The record holds floats and the cast drops the fraction: 160.7 becomes 160.
    m_cellRatioW = static_cast<int>(layout.cellWidth);
    m_cellRatioH = static_cast<int>(layout.cellHeight);
    // The record's number is checked before the cast; any other value leaves the present fill mode
    // in place.
    if (layout.fillMode == MediaLayoutItemViewModel::PreserveAspectRatio
        || layout.fillMode == MediaLayoutItemViewModel::Stretch)
        m_layoutFillMode = static_cast<ItemFillMode>(layout.fillMode);
    // The range test relies on Auto being the lowest and Low the highest profile value. A number
    // outside it keeps the present profile.
    if (layout.streamProfile >= MediaLayoutItemViewModel::Auto && layout.streamProfile <= MediaLayoutItemViewModel::Low)
        m_layoutProfile = static_cast<ItemProfile>(layout.streamProfile);

    for (const Core::LayoutItem& record : layout.items) {
        auto* item = new MediaLayoutItemViewModel(this);
        item->loadFromLayoutItem(record);
        item->setLocked(layout.locked);
        // A later record with the same id wins; the earlier stays our child
        // and dies with us or at the next load.
        const QString id = item->itemId();
        if (MediaLayoutItemViewModel* earlier = m_items.value(id))
            disconnect(earlier, nullptr, this, nullptr);
        // insertItem instead of addItem, which would refuse a second record with the same id and
        // would clear saveStatus.
        insertItem(item);
    }
    setSaveStatus(true);
}

// A plain save keeps the model's id, name, lock and owner. A copy gets a new id, the given name
// and the logged-in user as owner, starts unlocked, and leaves the model itself unchanged.
Core::Layout MediaLayoutViewModel::toLayout(bool isSaveAs, const QString& layoutName)
{
    Core::Layout layout;
    if (isSaveAs) {
        layout.layoutID = newUuid().toStdString();
        layout.name = layoutName.toStdString();
        layout.locked = false;
        layout.userName = m_loginId.toStdString();
    } else {
        layout.layoutID = m_layoutId.toStdString();
        layout.name = m_name.toStdString();
        layout.locked = m_locked;
        // Together the tests mean that the owner is empty and the login is not. Going through the
        // setter lets QML see the new owner as well.
        if (m_ownerId.isEmpty() && m_ownerId != m_loginId)
            setOwnerId(m_loginId);
        layout.userName = m_ownerId.toStdString();
    }
    layout.cellWidth = static_cast<float>(m_cellRatioW);
    layout.cellHeight = static_cast<float>(m_cellRatioH);
    layout.cellSpacing = 0.0f;
    layout.fillMode = m_layoutFillMode;
    layout.streamProfile = m_layoutProfile;

    std::map<std::string, std::string> newIds; // old item id -> copy's id
    for (const MediaLayoutItemViewModel* item : qAsConst(m_items)) {
        Core::LayoutItem record = item->toLayoutItem();
        if (isSaveAs) {
            const std::string copyId = newUuid().toStdString();
            newIds[record.layoutItemID] = copyId;
            record.layoutItemID = copyId;
        }
        layout.items.push_back(std::move(record));
    }
    // Needs a second pass: the map's order is arbitrary, so a zoom target may come before its
    // source, whose new id would not be known yet.
    if (isSaveAs) {
        // Copied zoom targets show the copied source, not the original.
        const int zoomTarget = LayoutItemTypes::toCoreItemType(MediaLayoutItemViewModel::ZoomTarget);
        for (Core::LayoutItem& record : layout.items) {
            if (record.itemType != zoomTarget)
                continue;
            const auto found = newIds.find(record.zoomTargetID);
            // If source A was copied as X, a target that pointed to A now points to X. A target
            // whose source is not in this layout gets an empty id.
            record.zoomTargetID = found == newIds.end() ? std::string() : found->second;
        }
    }
    return layout;
}

void MediaLayoutViewModel::SaveLayout(bool isSaveAs, QString layoutName)
{
    auto request = std::make_shared<Core::SaveLayoutRequest>();
    request->layout = toLayout(isSaveAs, layoutName);
    // The grid that saved a copy shows the copy once it is stored.
    if (isSaveAs && m_viewingGridViewModel)
        m_saveAsId = QString::fromStdString(request->layout.layoutID);
    CLOG_DEBUG(kMediaLayoutViewModelTag, "SaveLayout(), isSaveAs={}, REQUEST START ITEMS={}, userName={}", isSaveAs,
               request->layout.items.size(), request->layout.userName);
    if (!m_link)
        return;
    // The reply is only logged, and a null reply logs as a failure. The model changes when the
    // core's save event arrives, not here.
    m_link->Send(&Core::ICoreService::SaveLayout, this, request, [](const std::shared_ptr<ResponseBase>& response) {
        CLOG_DEBUG(kMediaLayoutViewModelTag, "SaveLayout, isSuccess={}", response && response->errorCode == ErrorCode::Success);
    });
}

void MediaLayoutViewModel::saveToCoreService()
{
    SaveLayout(false, QString());
}

void MediaLayoutViewModel::saveAsToCoreService(const QString& layoutName)
{
    SaveLayout(true, layoutName);
}

// ---- core events ------------------------------------------------------------------------------

void MediaLayoutViewModel::applySavedLayout(const Core::Layout& layout, int which)
{
    // The number in which only labels the log lines: 0 for the single save event, 1 for the batch.
    if (!m_viewingGridViewModel) {
        CLOG_DEBUG(kMediaLayoutViewModelTag, "onCoreServiceEventTriggered({}), reload layout. layoutId={}, uuid={}", which,
                   m_layoutId.toStdString(), m_uuid.toStdString());
        loadFromCoreService(layout);
        return;
    }
    CLOG_DEBUG(kMediaLayoutViewModelTag, "onCoreServiceEventTriggered({}), update ViewingGrid layout. laytoutId={}, uuid={}", which,
               m_layoutId.toStdString(), m_uuid.toStdString());
    // The grid is never reloaded under the user's hands: it copies what it
    // needs from this model before control returns to the event loop.
    auto* temporary = new MediaLayoutViewModel(this, false);
    temporary->loadFromCoreService(layout);
    emit layoutModelUpdated(temporary);
    // Deferred, so handlers still on the stack can finish with the temporary model. As a child of
    // this one it also goes if this model is deleted first.
    temporary->deleteLater();
}

void MediaLayoutViewModel::onCoreServiceEventTriggered(const std::shared_ptr<EventBase>& event)
{
    if (!event)
        return;
    // These cases serve every kind of model and each of them returns, so only other event types
    // reach the grid-only switch below.
    switch (event->EventTypeId()) {
    case kSaveLayoutEvent: {
        const auto* saved = dynamic_cast<const Core::SaveLayoutEvent*>(event.get());
        if (!saved)
            return;
        const QString savedId = QString::fromStdString(saved->layout.layoutID);
        // Tested before the model's own id because the copy's id is not yet m_layoutId. When
        // layout L1 is saved as L2, the event carries L2 and would otherwise be ignored.
        if (!m_saveAsId.isEmpty() && savedId == m_saveAsId) {
            // Read before applySavedLayout, since a grid that copies from the temporary model may
            // change m_layoutId during the signal.
            const QString previous = m_layoutId;
            // Cleared before any signal goes out, so a handler that starts another save-as does
            // not have its new id wiped.
            m_saveAsId.clear();
            applySavedLayout(saved->layout, 0);
            emit savedAs(previous, savedId, QString::fromStdString(saved->layout.name));
            return;
        }
        if (savedId == m_layoutId)
            applySavedLayout(saved->layout, 0);
        return;
    }
    case kSaveLayoutsEvent: {
        const auto* saved = dynamic_cast<const Core::SaveLayoutsEvent*>(event.get());
        if (!saved)
            return;
        const auto found = saved->layouts.find(m_layoutId.toStdString());
        if (found == saved->layouts.end())
            return;
        CLOG_DEBUG(kMediaLayoutViewModelTag, "Update layout data from Corvane::Core::SaveLayoutsEventType, layoutId={}",
                   m_layoutId.toStdString());
        applySavedLayout(found->second, 1);
        return;
    }
    case kUpdateVerifyResultEvent: {
        const auto* result = dynamic_cast<const Core::UpdateVerifyResultEvent*>(event.get());
        if (!result)
            return;
        CLOG_DEBUG(kMediaLayoutViewModelTag, "MediaLayoutViewModel::onCoreServiceEventTriggered(), UpdateVerifyResultEventType");
        updateVerifyResult(QString::fromStdString(result->filePath), result->result);
        return;
    }
    default: break;
    }
    // Models that are not a grid stop here, so only a grid re-reads the login or emits
    // webpageSaved, deviceRemoved and cameraRemoved.
    if (!m_viewingGridViewModel)
        return;
    switch (event->EventTypeId()) {
    case kSaveWebpageEvent: {
        const auto* saved = dynamic_cast<const Core::SaveWebpageEvent*>(event.get());
        if (!saved)
            return;
        CLOG_DEBUG(kMediaLayoutViewModelTag, "onCoreServiceEventTriggered(), SaveWebpageEventType");
        emit webpageSaved(QString::fromStdString(saved->webpage.webpageID));
        return;
    }
    case kFullInfoEvent: readLoginUser(); return;
    case kRemoveDevicesEvent: {
        const auto* removed = dynamic_cast<const Core::RemoveDevicesEvent*>(event.get());
        if (!removed || !isNewLayout())
            return;
        CLOG_DEBUG(kMediaLayoutViewModelTag, "onCoreServiceEventTriggered(), RemoveDevicesEventType");
        QList<QString> ids;
        for (const std::string& id : removed->deviceIDs)
            ids << QString::fromStdString(id);
        emit deviceRemoved(ids);
        return;
    }
    case kSaveChannelsEvent: {
        const auto* saved = dynamic_cast<const Core::SaveChannelsEvent*>(event.get());
        if (!saved || !isNewLayout())
            return;
        CLOG_DEBUG(kMediaLayoutViewModelTag, "onCoreServiceEventTriggered(), RemoveDevicesEventType");
        QList<QString> keys;
        for (const Core::DeviceChannel& channel : saved->channels) {
            // Channels still in use are skipped; the rest become device and channel id joined by
            // an underscore, so dev1 and 3 give dev1_3.
            if (!channel.use)
                keys << QString::fromStdString(channel.deviceID + "_" + channel.channelID);
        }
        // Emitted even when every channel is in use, so receivers must accept an empty list.
        emit cameraRemoved(keys);
        return;
    }
    default: return;
    }
}

// ---- copies between views ---------------------------------------------------------------------

void MediaLayoutViewModel::updateProperty(MediaLayoutViewModel* layout)
{
    if (!layout || layout == this)
        return;
    // Goes through the setters, so only differing values signal, and the lock and picture settings
    // reach this model's items. A differing name, lock or ratio clears saveStatus, so a caller
    // that copies a stored layout must set it afterwards. The items themselves are not copied.
    setOwnerId(layout->ownerId());
    setName(layout->name());
    setLayoutId(layout->layoutId());
    setLocked(layout->locked());
    setCellRatioW(layout->cellRatioW());
    setCellRatioH(layout->cellRatioH());
    setLayoutFillMode(layout->layoutFillMode());
    setLayoutProfile(layout->layoutProfile());
}

void MediaLayoutViewModel::syncAddedItems(const QVariantList& items)
{
    CLOG_DEBUG(kMediaLayoutViewModelTag, "syncAddedItems={}", items.size());
    for (const QVariant& entry : items) {
        // value gives null for an entry of another type; that entry is skipped and the rest are
        // still handled.
        auto* source = entry.value<MediaLayoutItemViewModel*>();
        if (!source) {
            CLOG_ERROR(kMediaLayoutViewModelTag, "syncAddedItems(), can not convert to MediaLayoutItemViewModel*");
            continue;
        }
        if (m_items.contains(source->itemId())) {
            CLOG_WARN(kMediaLayoutViewModelTag, "syncAddedItems(), already exist itemId={}", source->itemId().toStdString());
            continue;
        }
        auto* item = new MediaLayoutItemViewModel(this);
        // This model gets an item object of its own instead of sharing the source. The copy comes
        // before addItem, which takes the map key from the item's id as it then stands.
        item->updateProperty(source);
        CLOG_DEBUG(kMediaLayoutViewModelTag, "syncAddedItems(), newItem={}, srcItem={}", item->itemId().toStdString(),
                   source->itemId().toStdString());
        addItem(item);
    }
}

void MediaLayoutViewModel::syncRemovedItems(const QList<QString>& itemIds)
{
    CLOG_DEBUG(kMediaLayoutViewModelTag, "syncRemovedItems={}", itemIds.size());
    // An id this model does not have only logs a warning and leaves saveStatus as it is.
    for (const QString& id : itemIds)
        removeItem(id, true);
}

void MediaLayoutViewModel::syncUpdatedItems(const QVariantList& items)
{
    for (const QVariant& entry : items) {
        auto* source = entry.value<MediaLayoutItemViewModel*>();
        if (!source) {
            CLOG_ERROR(kMediaLayoutViewModelTag, "syncUpdatedItems(), can not convert to MediaLayoutItemViewModel*");
            continue;
        }
        MediaLayoutItemViewModel* item = m_items.value(source->itemId());
        if (!item) {
            CLOG_WARN(kMediaLayoutViewModelTag, "syncUpdatedItems(), can not find itemId={}", source->itemId().toStdString());
            continue;
        }
        item->updateProperty(source);
        // Clears the status for every matched item, even if the copied values were the same.
        setSaveStatus(false);
    }
}

void MediaLayoutViewModel::syncPropertyUpdatdLayout(MediaLayoutViewModel* otherModel)
{
    CLOG_DEBUG(kMediaLayoutViewModelTag, "syncPropertyUpdatdLayout()");
    updateProperty(otherModel);
    // Needed beyond the setters: an owner or layout id change does not clear saveStatus by itself.
    // It runs even when nothing differed.
    setSaveStatus(false);
}

} // namespace Corvane::Media
