// "viewer_settings.ini" and "player_settings.ini" are files a person can
// edit or damage: whatever they hold, the guard in front of Qt's INI reader
// must find every value Qt would deserialise as a type the settings never
// store. When it finds none, Qt reads the file here (with Qt GUI's types
// registered, whose readers trust the counts they read), and every value
// must come out as a text, a list of texts, a byte array, nothing, or the
// viewer's own lists; the viewer's settings then load the file too.
#include "Settings/QLocalSettings.h"
#include "Settings/SettingsFileGuard.h"

#include <spdlog/spdlog.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Corvane::QLocalSettings;
using Corvane::SettingsFileGuard;

namespace {

bool Stored(const QVariant& value, int listsType, bool inList)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    // "@Rect(...)", "@Size(...)" and "@Point(...)" are read from text.
    case QMetaType::QRect:
    case QMetaType::QSize:
    case QMetaType::QPoint:
        return true;
    case QMetaType::QVariantList:
        if (inList)
            return false;
        for (const QVariant& item : value.toList())
            if (!Stored(item, listsType, true))
                return false;
        return true;
    default:
        return value.userType() == listsType;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 3;
    static char name[] = "fuzz_viewer_settings";
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[] = {name, platform, offscreen, nullptr};
    // Registers Qt GUI's value types; kept to the end of the process (the
    // offscreen platform does not free its screens).
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    static const QString folder = [] {
        spdlog::set_level(spdlog::level::off);
        QLocalSettings::registerSettingsTypes();
        return QStringLiteral("/tmp/fuzz_viewer_settings.%1").arg(::getpid());
    }();
    static const int listsType = qMetaTypeId<QList<QStringList>>();
    static const SettingsFileGuard viewer({QByteArrayLiteral("QList<QStringList>")});
    static const SettingsFileGuard player;
    static unsigned round = 0;

    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString problem = viewer.problem(text);
    // The player stores a subset of what the viewer stores.
    if (!problem.isEmpty() && player.problem(text).isEmpty())
        std::abort();
    if (!problem.isEmpty())
        return 0;

    // A new name each time: Qt keeps files it has read by name.
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/%1.ini").arg(++round);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(text);
    }
    if (!viewer.fileProblem(path).isEmpty())
        std::abort();
    {
        QSettings settings(path, QSettings::IniFormat);
        for (const QString& key : settings.allKeys())
            if (!Stored(settings.value(key), listsType, false))
                std::abort(); // the guard missed a stored value
    }
    {
        QLocalSettings settings(path, QSettings::IniFormat, nullptr, folder + QStringLiteral("/machine-id"));
        settings.loadSetting();
        QList<QStringList> lists;
        settings.loadWindowLayout(QStringLiteral("admin"), lists);
        QVariantList shortcuts;
        settings.loadShortcutUse(shortcuts);
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".damaged"));
    return 0;
}
