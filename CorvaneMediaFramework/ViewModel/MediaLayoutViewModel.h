#pragma once

#include "MediaLayoutItemViewModel.h"
#include "OpenLayoutItem.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace Corvane {
struct EventBase;
}
namespace Corvane::Core {
struct Layout;
}

namespace Corvane::Media {

class DragItemListModel;
class IMediaCoreLink;

// One layout (page of the video wall) as QML sees it: identity, grid cell
// ratio, lock, fill mode, stream profile and the map of its items by itemId.
// It saves itself to the core and reloads itself when the core announces the
// layout was saved; several views of the same layout stay in step through
// the sync slots.
//
// Three kinds of instance:
//  - the grid model (viewingGridViewModel true), which the user edits; a
//    core save event never reloads it in place: it publishes a temporary
//    model through layoutModelUpdated and the grid copies from it;
//  - mirror models (layout tab, layout tree), reloaded in place;
//  - temporary models, made by a grid model, not subscribed to events.
//
// saveStatus is true while the model equals what the core holds: loading
// sets it, every user-visible change clears it, and otherwise only an
// explicit write sets it again; saving never touches it.
//
// The core is reached through the framework's process-wide core link
// (CorvaneMediaPlayer::coreLink); without one (the stand-alone player) the
// model works on its own and saves nothing.
//
// Threads: GUI thread only.
class MediaLayoutViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uuid READ uuid CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString layoutId READ layoutId WRITE setLayoutId NOTIFY layoutIdChanged)
    Q_PROPERTY(QString ownerId READ ownerId WRITE setOwnerId NOTIFY ownerIdChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(int cellRatioW READ cellRatioW WRITE setCellRatioW NOTIFY cellRatioWChanged)
    Q_PROPERTY(int cellRatioH READ cellRatioH WRITE setCellRatioH NOTIFY cellRatioHChanged)
    Q_PROPERTY(Corvane::Media::MediaLayoutItemViewModel::ItemFillMode layoutFillMode READ layoutFillMode WRITE
                   setLayoutFillMode NOTIFY layoutFillModeChanged)
    Q_PROPERTY(Corvane::Media::MediaLayoutItemViewModel::ItemProfile layoutProfile READ layoutProfile WRITE
                   setLayoutProfile NOTIFY layoutProfileChanged)
    Q_PROPERTY(QQmlListProperty<Corvane::Media::MediaLayoutItemViewModel> layoutItems READ layoutItems)
    Q_PROPERTY(QString loginId READ loginId NOTIFY loginIdChanged)
    Q_PROPERTY(bool userAdmin READ userAdmin NOTIFY userAdminChanged)
    Q_PROPERTY(bool videoStatus READ videoStatus WRITE setVideoStatus NOTIFY videoStatusChanged)
    Q_PROPERTY(bool saveStatus READ saveStatus WRITE setSaveStatus NOTIFY saveStatusChanged)
    Q_PROPERTY(bool viewingGridViewModel READ viewingGridViewModel WRITE setViewingGridViewModel NOTIFY
                   viewingGridViewModelChanged)
    Q_PROPERTY(int maxVideoItems READ maxVideoItems CONSTANT)
    Q_PROPERTY(int maxWebItems READ maxWebItems CONSTANT)
    Q_PROPERTY(bool isMaskingMode READ isMaskingMode WRITE setIsMaskingMode NOTIFY isMaskingModeChanged)

public:
    using ItemFillMode = MediaLayoutItemViewModel::ItemFillMode;
    using ItemProfile = MediaLayoutItemViewModel::ItemProfile;

    explicit MediaLayoutViewModel(QObject* parent = nullptr, bool subscribe = true);
    ~MediaLayoutViewModel() override;

    const QString& uuid() const { return m_uuid; }
    const QString& name() const { return m_name; }
    void setName(const QString& value);
    const QString& layoutId() const { return m_layoutId; }
    void setLayoutId(const QString& value);
    const QString& ownerId() const { return m_ownerId; }
    void setOwnerId(const QString& value);
    bool locked() const { return m_locked; }
    void setLocked(bool value);
    int cellRatioW() const { return m_cellRatioW; }
    void setCellRatioW(int value);
    int cellRatioH() const { return m_cellRatioH; }
    void setCellRatioH(int value);
    ItemFillMode layoutFillMode() const { return m_layoutFillMode; }
    void setLayoutFillMode(ItemFillMode value);
    ItemProfile layoutProfile() const { return m_layoutProfile; }
    void setLayoutProfile(ItemProfile value);
    QQmlListProperty<MediaLayoutItemViewModel> layoutItems();
    const QString& loginId() const { return m_loginId; }
    bool userAdmin() const { return m_userAdmin; }
    bool videoStatus() const { return m_videoStatus; }
    void setVideoStatus(bool value);
    bool saveStatus() const { return m_saveStatus; }
    void setSaveStatus(bool value);
    bool viewingGridViewModel() const { return m_viewingGridViewModel; }
    void setViewingGridViewModel(bool value);
    int maxVideoItems() const { return m_maxVideoItems; }
    int maxWebItems() const { return m_maxWebItems; }
    bool isMaskingMode() const { return m_isMaskingMode; }
    void setIsMaskingMode(bool value);

    // The items by id (C++ readers; QML reads layoutItems).
    const QHash<QString, MediaLayoutItemViewModel*>& items() const { return m_items; }
    MediaLayoutItemViewModel* item(const QString& itemId) const { return m_items.value(itemId); }

    // Fills the model from the core's record (mirrors, temporary models).
    void loadFromCoreService(const Core::Layout& layout);
    // Builds the core's record of the model as Save / Save as sends it.
    Core::Layout toLayout(bool isSaveAs, const QString& layoutName);
    // Sends the layout to the core (Save, or Save as under a new id).
    void SaveLayout(bool isSaveAs, QString layoutName);
    // The core's events (delivered by the core link in the GUI thread).
    void onCoreServiceEventTriggered(const std::shared_ptr<EventBase>& event);

    Q_INVOKABLE bool isAcceptableUrl(const QUrl& url) const;
    Q_INVOKABLE bool isVideoFile(const QUrl& url) const;
    Q_INVOKABLE bool isNewLayout() const;
    Q_INVOKABLE QRect getNewItemPosition(int w, int h) const;
    Q_INVOKABLE QRect getNewItemPositionWithStartPos(int w, int h, int startX, int startY) const;
    Q_INVOKABLE void openLocalDirPath(const QString& dirPath) const;
    Q_INVOKABLE QVariantList getChannelsInGroup(const QString& groupID) const;
    Q_INVOKABLE QVariantList parseDragItemListModel(Corvane::Media::DragItemListModel* source) const;
    Q_INVOKABLE QVariantList parseDragItemListModelForMaskingMode(Corvane::Media::DragItemListModel* source) const;
    Q_INVOKABLE void updateVerifyResult(const QString& filePath, int verifyResult);

public slots:
    void saveToCoreService();
    void saveAsToCoreService(const QString& layoutName);
    void updateProperty(Corvane::Media::MediaLayoutViewModel* layout);
    void addItem(Corvane::Media::MediaLayoutItemViewModel* itemModel);
    void addCameraItem(const QString& deviceId, const QString& channelId);
    void addLocalVideoItem(const QString& fileUrl);
    void addLocalImageItem(const QString& fileUrl);
    void addWebpageItem(const QString& webPageId);
    void removeItem(const QString& itemId, bool changeSaveStstus = true);
    void syncAddedItems(const QVariantList& items);
    void syncRemovedItems(const QList<QString>& itemIds);
    void syncUpdatedItems(const QVariantList& items);
    void syncPropertyUpdatdLayout(Corvane::Media::MediaLayoutViewModel* otherModel);

signals:
    void nameChanged();
    void lockedChanged();
    void cellRatioWChanged();
    void cellRatioHChanged();
    void ownerIdChanged();
    void layoutIdChanged();
    void layoutFillModeChanged();
    void layoutProfileChanged();
    void videoStatusChanged();
    void saveStatusChanged();
    void viewingGridViewModelChanged();
    void isMaskingModeChanged();
    void layoutModelUpdated(Corvane::Media::MediaLayoutViewModel* newModel);
    void deviceRemoved(QList<QString> deviceIDs);
    void cameraRemoved(QList<QString> cameraIDs);
    void loginIdChanged();
    void userAdminChanged();
    void webpageSaved(QString webpageId);
    // A grid's "Save Layout As..": the core stored the copy, and this model
    // now is the copy (its id and name); the layout it was is left as the
    // core holds it.
    void savedAs(QString previousLayoutId, QString layoutId, QString name);

private:
    void readLoginUser();
    void addNewItem(MediaLayoutItemViewModel::ItemType type, const std::function<void(MediaLayoutItemViewModel&)>& key);
    void applySavedLayout(const Core::Layout& layout, int which);
    void onItemUpdated();
    void insertItem(MediaLayoutItemViewModel* item);
    void forgetItem(const MediaLayoutItemViewModel* item);
    QRect itemsBoundingRect() const;
    QVariantList buildDropList(const std::set<std::string>& channels, const std::set<std::string>& webpages,
                               const std::set<std::string>& localFiles) const;
    QVariantList namedAndSorted(QList<OpenLayoutItem>& entries) const;

    static void listAppend(QQmlListProperty<MediaLayoutItemViewModel>* list, MediaLayoutItemViewModel* item);
    static int listCount(QQmlListProperty<MediaLayoutItemViewModel>* list);
    static MediaLayoutItemViewModel* listAt(QQmlListProperty<MediaLayoutItemViewModel>* list, int index);
    static void listClear(QQmlListProperty<MediaLayoutItemViewModel>* list);
    static void listReplace(QQmlListProperty<MediaLayoutItemViewModel>* list, int index,
                            MediaLayoutItemViewModel* item);
    static void listRemoveLast(QQmlListProperty<MediaLayoutItemViewModel>* list);

    std::shared_ptr<IMediaCoreLink> m_link;
    QString m_uuid;
    QString m_name;
    QString m_layoutId;
    QString m_ownerId;
    bool m_locked = false;
    int m_cellRatioW = 160;
    int m_cellRatioH = 90;
    ItemFillMode m_layoutFillMode = MediaLayoutItemViewModel::PreserveAspectRatio;
    ItemProfile m_layoutProfile = MediaLayoutItemViewModel::Auto;
    QString m_loginId;
    bool m_userAdmin = true;
    bool m_videoStatus = false;
    bool m_saveStatus = true;
    bool m_viewingGridViewModel = false;
    // The id of the copy a grid's "Save Layout As.." asked the core for,
    // until the core reports it stored.
    QString m_saveAsId;
    int m_maxVideoItems = 64;
    int m_maxWebItems = 8;
    bool m_isMaskingMode = false;

    QHash<QString, MediaLayoutItemViewModel*> m_items;
    // What QML's list property acts on: rebuilt from the map on every read.
    QList<MediaLayoutItemViewModel*> m_itemList;
};

} // namespace Corvane::Media
