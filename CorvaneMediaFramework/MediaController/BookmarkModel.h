#pragma once

#include <CoreLink/IMediaCoreLink.h>
#include <Events/EventBase.h>
#include <Requests/DeviceBookmarkRequests.h>

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvane::Media {

class MediaControlModel;

// The bookmarks of the channel selected on the timeline (one row each, from
// the object cache, kept current by the device bookmark events), and one
// edited bookmark whose fields the bookmark pop-up binds to and which is
// added, renamed or removed on the device.
//
// Rows change only through the device's bookmark events, never from a
// request's reply: the device is the owner of its bookmarks.
//
// Without a core link (the stand-alone player) the list stays empty and
// nothing is sent; the edited bookmark is a plain record.
//
// Threads: GUI thread only.
class BookmarkModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qlonglong startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(qlonglong endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
    Q_PROPERTY(QString cameraName READ cameraName NOTIFY cameraNameChanged)
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId)
    Q_PROPERTY(QString channelId READ channelId CONSTANT)
    Q_PROPERTY(int trackId READ trackId CONSTANT)
    Q_PROPERTY(QString categoryDisplayName READ categoryDisplayName NOTIFY categoryDisplayNameChanged)

public:
    enum Roles {
        IdRole = 256,
        NameRole = 257,
        StartTimeRole = 258,
        EndTimeRole = 259,
        SelectedRole = 260,
        CategoryDisplayNameRole = 261,
    };

    // The device's answer when it holds as many bookmarks as it can.
    static constexpr int kBookmarkLimitErrorCode = 35;

    explicit BookmarkModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString id() const { return QString::fromStdString(m_edited.bookmarkID); }
    void setId(const QString& id);
    QString name() const { return QString::fromStdString(m_edited.name); }
    void setName(const QString& name) { m_edited.name = name.toStdString(); }
    qlonglong startTime() const { return m_edited.startTime; }
    void setStartTime(qlonglong time) { m_edited.startTime = time; }
    qlonglong endTime() const { return m_edited.endTime; }
    void setEndTime(qlonglong time) { m_edited.endTime = time; }
    QString cameraName() const;
    QString deviceId() const { return QString::fromStdString(m_edited.deviceID); }
    void setDeviceId(const QString& deviceId) { m_edited.deviceID = deviceId.toStdString(); }
    QString channelId() const;
    int trackId() const { return m_edited.overlappedID; }
    QString categoryDisplayName() const;

    Q_INVOKABLE void connectMediaControlModelSignals(Corvane::Media::MediaControlModel* sender);
    Q_INVOKABLE void newBookmark(const QString& deviceID, const QString& channelID, int overlappedID,
                                 qulonglong startTime, qulonglong endTime, const QString& eventLogID,
                                 const QString& category, const QString& subCategory);
    Q_INVOKABLE void newBookmark(const QString& deviceID, const QString& channelID, int overlappedID,
                                 qulonglong startTime, qulonglong endTime, const QString& eventLogID,
                                 const QString& category);
    Q_INVOKABLE void newBookmark(const QString& deviceID, const QString& channelID, int overlappedID,
                                 qulonglong startTime, qulonglong endTime, const QString& eventLogID);
    Q_INVOKABLE void newBookmark(const QString& deviceID, const QString& channelID, int overlappedID,
                                 qulonglong startTime, qulonglong endTime);
    Q_INVOKABLE void addBookmark();
    Q_INVOKABLE void updateBookmark();
    Q_INVOKABLE void removeBookmark();
    Q_INVOKABLE void refreshAllBookmarks();

    const Device::DeviceBookmark& editedBookmark() const { return m_edited; }

public slots:
    void onCoreServiceEventTriggered(const std::shared_ptr<Corvane::EventBase>& event);
    void onSelectedChannelChanged(const QString& deviceID, const QString& channelID);

signals:
    void idChanged(const QString& id);
    void nameChanged(const QString& name);
    void startTimeChanged();
    void endTimeChanged();
    void cameraNameChanged();
    void categoryDisplayNameChanged();
    void addBookmarkFailed(bool isExceeded);

private:
    static std::string firstChannel(const Device::DeviceBookmark& bookmark);
    bool isSelectedChannel(const Device::DeviceBookmark& bookmark) const;
    void appendRow(const Device::DeviceBookmark& bookmark);
    int rowOfPosition(int position) const;
    void emitSelectionChanged();

    std::shared_ptr<IMediaCoreLink> m_link;
    std::vector<Device::DeviceBookmark> m_store;
    std::unordered_map<std::string, int> m_index;
    std::vector<int> m_rows;
    Device::DeviceBookmark m_edited;
    std::string m_selectedDeviceId;
    std::string m_selectedChannelId;
};

} // namespace Corvane::Media
