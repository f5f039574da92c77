#pragma once

#include <QObject>
#include <QString>

namespace Corvane::Player {

// The player has no users: fixed rights under the names the shared media
// QML reads from the client's rights model. Playback is allowed, export
// entries stay hidden. The signals are never emitted.
class DummyUserGroupModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    Q_PROPERTY(bool playback READ playback NOTIFY playbackChanged)
    Q_PROPERTY(bool exportVideo READ exportVideo NOTIFY exportVideoChanged)
    Q_PROPERTY(bool ptzControl READ ptzControl NOTIFY ptzControlChanged)
    Q_PROPERTY(bool audio READ audio NOTIFY audioChanged)
    Q_PROPERTY(bool mic READ mic NOTIFY micChanged)

public:
    explicit DummyUserGroupModel(QObject* parent = nullptr);

    QString userId() const { return QStringLiteral(""); }
    bool isAdmin() const { return false; }
    bool playback() const { return true; }
    bool exportVideo() const { return false; }
    bool ptzControl() const { return true; }
    bool audio() const { return true; }
    bool mic() const { return false; }

signals:
    void userIdChanged();
    void isAdminChanged();
    void playbackChanged();
    void exportVideoChanged();
    void ptzControlChanged();
    void audioChanged();
    void micChanged();
};

} // namespace Corvane::Player
