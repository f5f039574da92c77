#pragma once

#include <QObject>
#include <QString>

namespace Corvane::Media {

// One PTZ preset as the player lists it. Its frame source is its parent and
// deletes it when the list is replaced.
class PtzPresetItemModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString presetName READ presetName WRITE setPresetName NOTIFY presetNameChanged)
    Q_PROPERTY(int presetNo READ presetNo WRITE setPresetNo NOTIFY presetNoChanged)
public:
    explicit PtzPresetItemModel(QObject* parent = nullptr);
    ~PtzPresetItemModel() override;

    const QString& presetName() const { return m_presetName; }
    int presetNo() const { return m_presetNo; }
    void setPresetName(const QString& name);
    void setPresetNo(int number);

signals:
    void presetNameChanged();
    void presetNoChanged();

private:
    QString m_presetName;
    int m_presetNo = 0;
};

} // namespace Corvane::Media
