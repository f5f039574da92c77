#pragma once

#include <QObject>

namespace Corvane {

// The edition flags QML consults: the partner edition and a Korean
// interface. Held as bools, shown to QML as 0 or 1. GUI thread only.
class VersionManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int z4Support READ z4Support WRITE setZ4Support NOTIFY z4SupportChanged)
    Q_PROPERTY(int isKorean READ isKorean WRITE setIsKorean NOTIFY isKoreanChanged)

public:
    // The process-wide instance, created on first use.
    static VersionManager* Instance();

    explicit VersionManager(QObject* parent = nullptr);

    int z4Support() const { return m_z4Support ? 1 : 0; }
    int isKorean() const { return m_isKorean ? 1 : 0; }
    // Any value but 0 sets the flag; the signal comes only on a change.
    void setZ4Support(int z4Support);
    void setIsKorean(int isKorean);

signals:
    void z4SupportChanged(bool z4Support);
    void isKoreanChanged(bool isKorean);

private:
    bool m_z4Support = false;
    bool m_isKorean = false;
};

} // namespace Corvane
