#include "Player/MediaFrameworkRegistration.h"

#include "AudioInputManager.h"
#include "AudioOutputManager.h"
#include "PosMetaManager.h"
#include "CorvaneMediaParam.h"
#include "Controller/ControllerKpd4100.h"
#include "Controller/ControllerManager.h"
#include "Controller/ControllerModel.h"
#include "Masking/MaskItemListModel.h"
#include "Masking/MaskingExportRange.h"
#include "Masking/MaskingExportProgressModel.h"
#include "MediaControl/MediaControlBase.h"
#include "MediaSource/PtzPresetItemModel.h"
#include "Player/CorvaneMediaPlayer.h"
#include "Runnable/MediaThreadPool.h"

#include <QVideoFrame>
#include <QtQml>

namespace Corvane::Media {

namespace {
constexpr const char* kUri = "CorvaneMediaFramework";
}

void registerMediaFrameworkTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    // Linux timers already wake in 1 ms steps; there is no timer resolution
    // to raise here.

    qmlRegisterType<CorvaneMediaPlayer>(kUri, 1, 0, "CorvaneMediaPlayer");
    qmlRegisterType<CorvaneMediaParam>(kUri, 1, 0, "CorvaneMediaParam");
    qmlRegisterType<PtzPresetItemModel>(kUri, 1, 0, "PtzPresetItemModel");
    // The masking window reads the player's mask list and export progress.
    qmlRegisterUncreatableType<MaskItemListModel>(kUri, 1, 0, "MaskItemListModel", QStringLiteral("player's"));
    qmlRegisterUncreatableType<MaskingExportProgressModel>(kUri, 1, 0, "MaskingExportProgressModel",
                                                           QStringLiteral("player's"));
    // The part of the file a masked export writes, picked in the window.
    qmlRegisterType<MaskingExportRange>(kUri, 1, 0, "MaskingExportRange");
    // The players use the process-wide audio managers made below; a screen
    // may still make one of its own in QML (each starts its own worker).
    qmlRegisterType<AudioOutputManager>(kUri, 1, 0, "AudioOutputManager");
    qmlRegisterType<AudioInputManager>(kUri, 1, 0, "AudioInputManager");
    qmlRegisterType<PosMetaManager>(kUri, 1, 0, "PosMetaManager");
    // One keyboard manager a process (one polling thread on the bus): QML
    // gets the process-wide one and cannot make another.
    qmlRegisterSingletonType<ControllerManager>(kUri, 1, 0, "ControllerManager",
                                                [](QQmlEngine*, QJSEngine*) -> QObject* {
                                                    QObject* manager = ControllerManager::instance();
                                                    if (manager)
                                                        QQmlEngine::setObjectOwnership(manager, QQmlEngine::CppOwnership);
                                                    return manager;
                                                });

    qRegisterMetaType<CorvaneMediaParam::SourceType>("CorvaneMediaParam::SourceType");
    qRegisterMetaType<CorvaneMediaParam::StreamType>("CorvaneMediaParam::StreamType");
    qRegisterMetaType<MediaControlBase::Error>("MediaControlBase::Error");
    qRegisterMetaType<MediaControlBase::Error>("Corvane::Media::MediaControlBase::Error");
    qRegisterMetaType<CorvaneMediaPlayer::Error>("CorvaneMediaPlayer::Error");
    qRegisterMetaType<CorvaneMediaPlayer::PlaybackState>("CorvaneMediaPlayer::PlaybackState");
    qRegisterMetaType<CorvaneMediaPlayer::PlayStatus>("CorvaneMediaPlayer::PlayStatus");
    qRegisterMetaType<AudioOutputFrameSharedPtr>("AudioOutputFrameSharedPtr");
    qRegisterMetaType<AudioOutputFrameSharedPtr>("Corvane::Media::AudioOutputFrameSharedPtr");
    qRegisterMetaType<MetaFrameSharedPtr>("MetaFrameSharedPtr");
    qRegisterMetaType<MetaFrameSharedPtr>("Corvane::Media::MetaFrameSharedPtr");
    qRegisterMetaType<QVideoFrame>("QVideoFrame");

    // The keyboard's classes and enumerations; its signals cross from the
    // polling thread.
    qmlRegisterType<ControllerModel>(kUri, 1, 0, "ControllerModel");
    qRegisterMetaType<ControllerModel::ControllerMode>("ControllerMode");
    qRegisterMetaType<ControllerModel::ControllerMode>("ControllerModel::ControllerMode");
    qmlRegisterType<ControllerKpd4100>(kUri, 1, 0, "ControllerKpd4100");
    qRegisterMetaType<ControllerKpd4100::ControllerButtonAction>("ControllerButtonAction");
    qRegisterMetaType<ControllerKpd4100::ControllerButtonAction>("ControllerKpd4100::ControllerButtonAction");

    MediaThreadPool::Initialize();

    AudioOutputManager::ensureInstance();
    AudioInputManager::ensureInstance();
    PosMetaManager::ensureInstance();
}

} // namespace Corvane::Media
