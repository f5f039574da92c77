#pragma once

// One user group as the group editor shows it: the group's name, its rights,
// whether it sees every device, and its channels (as "device_channel" keys)
// and shared layouts. The editor popup of the group page and the group part
// of the user editor each make their own. The values are re-read from the
// object cache whenever a group or a layout changes. GUI thread only.

#include <QCoreServiceEvent.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

class QCoreServiceManager;

namespace Corvane::Viewer {

class AddUserGroupViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY groupNameChanged)
    Q_PROPERTY(QStringList groupNameList READ groupNameList NOTIFY groupNameListChanged)
    Q_PROPERTY(bool playback READ playback WRITE setPlayback NOTIFY playbackChanged)
    Q_PROPERTY(bool exportVideo READ exportVideo WRITE setExportVideo NOTIFY exportVideoChanged)
    Q_PROPERTY(bool localRecording READ localRecording WRITE setLocalRecording NOTIFY localRecordingChanged)
    Q_PROPERTY(bool ptzControl READ ptzControl WRITE setPtzControl NOTIFY ptzControlChanged)
    Q_PROPERTY(bool audio READ audio WRITE setAudio NOTIFY audioChanged)
    Q_PROPERTY(bool mic READ mic WRITE setMic NOTIFY micChanged)
    Q_PROPERTY(bool isAdminGroup READ isAdminGroup WRITE setIsAdminGroup NOTIFY isAdminGroupChanged)
    Q_PROPERTY(bool isAllResource READ isAllResource WRITE setIsAllResource NOTIFY isAllResourceChanged)
    Q_PROPERTY(QVector<QString> channelGuidList READ channelGuidList WRITE setChannelGuidList NOTIFY
                   channelGuidListChanged)
    Q_PROPERTY(QVector<QString> layoutGuidList READ layoutGuidList WRITE setLayoutGuidList NOTIFY
                   layoutGuidListChanged)

public:
    explicit AddUserGroupViewModel(QObject* parent = nullptr);
    explicit AddUserGroupViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    QString groupId() const { return m_groupId; }
    QString groupName() const { return m_groupName; }
    QStringList groupNameList() const { return m_groupNameList; }
    bool playback() const { return m_playback; }
    bool exportVideo() const { return m_exportVideo; }
    bool localRecording() const { return m_localRecording; }
    bool ptzControl() const { return m_ptzControl; }
    bool audio() const { return m_audio; }
    bool mic() const { return m_mic; }
    bool isAdminGroup() const { return m_isAdminGroup; }
    bool isAllResource() const { return m_isAllResource; }
    QVector<QString> channelGuidList() const { return m_channelGuidList; }
    QVector<QString> layoutGuidList() const { return m_layoutGuidList; }

    void setGroupId(const QString& value);
    void setGroupName(const QString& value);
    void setPlayback(bool value);
    void setExportVideo(bool value);
    void setLocalRecording(bool value);
    void setPtzControl(bool value);
    void setAudio(bool value);
    void setMic(bool value);
    void setIsAdminGroup(bool value);
    void setIsAllResource(bool value);
    void setChannelGuidList(const QVector<QString>& value);
    void setLayoutGuidList(const QVector<QString>& value);

    // Loads the group, or prepares a new one under a fresh identifier when
    // there is no such group. The name list (for the user editor's picker)
    // is refreshed only when `groupView` is false.
    Q_INVOKABLE void readUserGroup(const QString& userGroupId, bool groupView);
    // Refuses a name another group has; otherwise sends the group, with the
    // channels only when not `isAllDevice`. The answer comes as resultMessage.
    Q_INVOKABLE void saveUserGroup(bool isAllDevice, const std::vector<QString>& channelList,
                                   const std::vector<QString>& layoutList);
    Q_INVOKABLE QString findUserGroupId(const QString& name) const;

signals:
    void groupIdChanged();
    void groupNameChanged();
    void groupNameListChanged();
    void playbackChanged();
    void exportVideoChanged();
    void localRecordingChanged();
    void ptzControlChanged();
    void audioChanged();
    void micChanged();
    void isAdminGroupChanged();
    void isAllResourceChanged();
    void channelGuidListChanged();
    void layoutGuidListChanged();
    void resultMessage(const QString& msg, const QString& groupId = QString());

private slots:
    void onCoreServiceEventTriggered(const QCoreServiceEventPtr& event);

private:
    QCoreServiceManager* m_bridge = nullptr;
    QString m_groupId;
    QString m_groupName;
    QStringList m_groupNameList;
    bool m_playback = false;
    bool m_exportVideo = false;
    bool m_localRecording = false;
    bool m_ptzControl = false;
    bool m_audio = false;
    bool m_mic = false;
    bool m_isAdminGroup = false;
    bool m_isAllResource = false;
    QVector<QString> m_channelGuidList;
    QVector<QString> m_layoutGuidList;
};

} // namespace Corvane::Viewer
