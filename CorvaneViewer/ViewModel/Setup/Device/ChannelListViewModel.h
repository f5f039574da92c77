/*
 * Declares a list model whose rows are stream profiles and whose properties mirror one channel's
 * settings for a QML page. The two halves are filled at different times: the properties during
 * selectChannels, the rows later, when the profile reply arrives. Property setters only change the
 * panel's own state and emit on a real change. Saving is a separate step that takes its values as
 * arguments, not from the properties, and ends in applyResult once a request was answered.
 */
#pragma once

// The channel panel of the setup window's device page: the selected
// channels' settings read from the object cache, the stream profiles of
// the one selected channel as the device gives them (one row per profile
// number, in ascending order), and the saves of the panel. GUI thread only.

#include <QCoreServiceEvent.h>

#include <Records/DeviceChannel.h>

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <vector>

// Declared outside the namespace on purpose: inside it, the same line would name a different
// class.
class QCoreServiceManager;

namespace Corvane::Viewer {

class ChannelListViewModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int rowCount READ rowCountProperty)
    Q_PROPERTY(QStringList channelGuidList READ channelGuidList NOTIFY channelGuidListChanged)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelCountChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(QString channelId READ channelId NOTIFY channelIdChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelNameChanged)
    Q_PROPERTY(bool useChannel READ useChannel WRITE setUseChannel NOTIFY useChannelChanged)
    Q_PROPERTY(bool usePtz READ usePtz WRITE setUsePtz NOTIFY usePtzChanged)
    Q_PROPERTY(bool useDewarping READ useDewarping WRITE setUseDewarping NOTIFY useDewarpingChanged)
    Q_PROPERTY(FisheyeLensLocation fisheyeMount READ fisheyeMount WRITE setFisheyeMount NOTIFY fisheyeMountChanged)
    Q_PROPERTY(QString fisheyeLensType READ fisheyeLensType WRITE setFisheyeLensType NOTIFY fisheyeLensTypeChanged)
    Q_PROPERTY(float fisheyeRollAngle READ fisheyeRollAngle WRITE setFisheyeRollAngle NOTIFY fisheyeRollAngleChanged)
    Q_PROPERTY(QString highProfile READ highProfile WRITE setHighProfile NOTIFY highProfileChanged)
    Q_PROPERTY(QString lowProfile READ lowProfile WRITE setLowProfile NOTIFY lowProfileChanged)

public:
    // The numbers are those of the channel record's fisheyeMount field and are cast both ways, so
    // they must not be renumbered. The range checks in the source file also assume 0 to 2.
    enum FisheyeLensLocation { L_Ceiling = 0, L_Wall = 1, L_Ground = 2 };
    Q_ENUM(FisheyeLensLocation)

    enum DeviceListProfileRoles {
        // Starts above Qt::UserRole to stay clear of Qt's built-in roles.
        ProfileNumberRole = Qt::UserRole + 1,
        ProfileNameRole,
        CodecRole,
        ResolutionRole,
        FrameRateRole,
        BitrateRole,
    };
    Q_ENUM(DeviceListProfileRoles)

    struct ProfileRow
    {
        // Unique within the model: when two profiles share a number, the first one read is kept.
        int profileNumber = 0;
        QString profileName;
        QString codec;
        QString resolution;
        // Frame rate and bit rate are the device's plain numbers as text, with no unit added.
        QString framerate;
        QString bitrate;
    };

    // Uses the shared QCoreServiceManager instance; the other constructor takes the manager to
    // use, which may be null.
    explicit ChannelListViewModel(QObject* parent = nullptr);
    explicit ChannelListViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

    int rowCountProperty() const { return static_cast<int>(m_rows.size()); }
    QStringList channelGuidList() const { return m_channelGuidList; }
    // Counts the guids accepted by selectChannels, which can be fewer than it was given.
    int channelCount() const { return m_channelGuidList.size(); }
    QString deviceId() const { return m_deviceId; }
    QString channelId() const { return m_channelId; }
    QString channelName() const { return m_channelName; }
    bool useChannel() const { return m_useChannel; }
    bool usePtz() const { return m_usePtz; }
    bool useDewarping() const { return m_useDewarping; }
    FisheyeLensLocation fisheyeMount() const { return m_fisheyeMount; }
    QString fisheyeLensType() const { return m_fisheyeLensType; }
    float fisheyeRollAngle() const { return m_fisheyeRollAngle; }
    QString highProfile() const { return m_highProfile; }
    QString lowProfile() const { return m_lowProfile; }

    // Changes the panel's value only; nothing reaches the service until one of the save methods is
    // called with it.
    void setUseChannel(bool value);
    void setUsePtz(bool value);
    void setUseDewarping(bool value);
    void setFisheyeMount(FisheyeLensLocation value);
    void setFisheyeLensType(const QString& value);
    void setFisheyeRollAngle(float value);
    void setHighProfile(const QString& value);
    void setLowProfile(const QString& value);

    Q_INVOKABLE void reset();
    // Each guid has the form "device_channel". The call replaces the previous selection instead of
    // adding to it.
    Q_INVOKABLE void selectChannels(const QStringList& guidList);
    Q_INVOKABLE QVariantMap get(int row) const;
    // Turns a profile name into the id text, the form in which channel records keep their high and
    // low profiles.
    Q_INVOKABLE QString getProfileId(const QString& profileName) const;
    // Applies to every selected channel, except newName and rollAngle, which are used only when
    // one is selected. The high and low arguments are stored as profile ids.
    Q_INVOKABLE void changeChannelInfo(bool use, bool dewarping, int mount, const QString& lensType,
                                       const QString& high, const QString& low, const QString& newName,
                                       float rollAngle);
    Q_INVOKABLE void saveFisheyeSetting(bool dewarping, int mount, const QString& lensType, float rollAngle);

    // "H265", "H264", ... by the profile's codec value; "UNKNOWN" outside 1-7.
    static QString CodecText(int codec);
    // True when `modelName` contains one of the fisheye camera models; the
    // first one met (in character order) is written to `matched`.
    static bool IsFisheyeModel(const QString& modelName, QString& matched);
    // The fisheye camera types the page offers.
    Q_INVOKABLE QStringList fisheyeLensTypes() const;

signals:
    void channelGuidListChanged();
    void channelCountChanged();
    void deviceIdChanged();
    void channelIdChanged();
    void channelNameChanged();
    void useChannelChanged();
    void usePtzChanged();
    void useDewarpingChanged();
    void fisheyeMountChanged();
    void fisheyeLensTypeChanged();
    void fisheyeRollAngleChanged();
    // Also sent after each profile reply with an unchanged value, so a handler must not take it as
    // proof of a change.
    void highProfileChanged(QString highProfile);
    void lowProfileChanged(QString lowProfile);
    // Follows a save request that was sent and answered; a save with no channel to write gives no
    // signal.
    void applyResult(bool success);

private:
    void onCoreEvent(const QCoreServiceEventPtr& event);
    void requestProfiles();
    void setRows(const std::map<int, ProfileRow>& rows);
    void setText(QString& field, const QString& value, void (ChannelListViewModel::*signal)());
    bool findChannel(const QString& guid, Core::DeviceChannel& out) const;
    void save(std::vector<Core::DeviceChannel> channels);

    // Does not own the manager. QPointer turns null when the manager is destroyed, which is why
    // each use tests it first.
    QPointer<QCoreServiceManager> m_bridge;
    QHash<int, QByteArray> m_roleNames;
    // In ascending profile number, which getProfileId relies on for its first match. Replace it
    // through setRows so that views are told.
    std::vector<ProfileRow> m_rows;
    // Holds no duplicates, and only guids the cache knew when they were selected. The saves look
    // each one up again, as a channel may be gone by then.
    QStringList m_channelGuidList;
    // The device and channel ids are set by a single selection only; selecting several channels
    // leaves them as they were.
    QString m_deviceId;
    QString m_channelId;
    QString m_channelName;
    bool m_useChannel = false;
    bool m_usePtz = false;
    bool m_useDewarping = false;
    FisheyeLensLocation m_fisheyeMount = L_Ceiling;
    QString m_fisheyeLensType;
    float m_fisheyeRollAngle = 0.0f;
    // The profile's id as text, not its display name.
    QString m_highProfile;
    QString m_lowProfile;
};

} // namespace Corvane::Viewer
