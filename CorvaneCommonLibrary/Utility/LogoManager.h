#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace Corvane {

// An installation may replace the product logo with an image of its own,
// placed in the "logo" folder of the data folder. The folder is read once,
// at construction; a logo placed there later counts from the next start.
class LogoManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool useCustomLogo READ useCustomLogo CONSTANT)
    Q_PROPERTY(QString customLogoPath READ customLogoPath CONSTANT)
    // What QML shows in place of the product logo; built from the path so
    // that it is a valid file URL on every platform.
    Q_PROPERTY(QUrl customLogoUrl READ customLogoUrl CONSTANT)

public:
    // The process-wide instance, created on first use.
    static LogoManager* instance();

    explicit LogoManager(QObject* parent = nullptr);

    bool useCustomLogo() const { return m_useCustomLogo; }
    QString customLogoPath() const { return m_customLogoPath; }
    QUrl customLogoUrl() const;

private:
    bool m_useCustomLogo = false;
    QString m_customLogoPath;
};

} // namespace Corvane
