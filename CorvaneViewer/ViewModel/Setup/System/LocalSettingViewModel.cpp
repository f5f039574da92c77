#include "LocalSettingViewModel.h"

#include "Controller/ControllerManager.h"
#include "DecoderManager/DecoderManager.h"

#include <Settings/QLocalSettings.h>

#include <QCoreApplication>

namespace Corvane::Viewer {

namespace {

// A language stored by older versions as plain "English" is the USA variant.
QString NormalisedLanguage(const QString& language)
{
    return language == QLatin1String("English") ? QStringLiteral("English-USA") : language;
}

// Stores `value` into `member` and emits `changed` only when it differs.
template <typename T, typename Signal>
void Assign(LocalSettingViewModel* self, T& member, const T& value, Signal changed)
{
    if (member == value)
        return;
    member = value;
    emit(self->*changed)(value);
}

// The keyboard manager follows "UseController" (and the maker's vendor id
// of the file) whenever the settings are read or saved.
void PassToController(bool useController, const Corvane::QLocalSettings* settings)
{
    auto* controller = Corvane::Media::ControllerManager::instance();
    if (!controller)
        return;
    if (settings)
        controller->setMakerVendorId(settings->controllerVendorId());
    controller->setUseController(useController);
}

} // namespace

LocalSettingViewModel::LocalSettingViewModel(Corvane::QLocalSettings* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_language(QStringLiteral("English-USA"))
{
    if (!settings)
        return;
    m_language = NormalisedLanguage(settings->language());
    m_liveBufferLength = settings->liveBufferLength();
    m_localRecordingPath = settings->localRecordingPath();
    m_localRecordingTime = settings->localRecordingTime();
    m_localRecordingFormat = settings->localRecordingFormat();
    m_autoRegister = settings->autoRegister();
    m_autoRegisterId = settings->autoRegisterId();
    m_autoRegisterPassword = settings->autoRegisterPassword();
    m_autoStart = settings->autoStart();
    m_useHwDecoding = settings->useHwDecoding();
    m_useController = settings->useController();
    m_enableSearch = settings->enableSearch();
    m_enableBookmark = settings->enableBookmark();
    m_enableFisheye = settings->enableFisheye();
    m_enableThumbnail = settings->enableThumbnail();
    m_maxAutoHighProfileCount = settings->maxAutoHighProfileCount();
    PassToController(m_useController, settings);
}

void LocalSettingViewModel::setLanguage(const QString& language)
{
    Assign(this, m_language, language, &LocalSettingViewModel::languageChanged);
}

void LocalSettingViewModel::setLiveBufferLength(int length)
{
    Assign(this, m_liveBufferLength, length, &LocalSettingViewModel::liveBufferLengthChanged);
}

void LocalSettingViewModel::setLocalRecordingPath(const QString& path)
{
    Assign(this, m_localRecordingPath, path, &LocalSettingViewModel::localRecordingPathChanged);
}

void LocalSettingViewModel::setLocalRecordingTime(int minutes)
{
    Assign(this, m_localRecordingTime, minutes, &LocalSettingViewModel::localRecordingTimeChanged);
}

void LocalSettingViewModel::setLocalRecordingFormat(int format)
{
    Assign(this, m_localRecordingFormat, format, &LocalSettingViewModel::localRecordingFormatChanged);
}

void LocalSettingViewModel::setAutoRegister(bool autoRegister)
{
    Assign(this, m_autoRegister, autoRegister, &LocalSettingViewModel::autoRegisterChanged);
}

void LocalSettingViewModel::setAutoRegisterId(const QString& id)
{
    Assign(this, m_autoRegisterId, id, &LocalSettingViewModel::autoRegisterIdChanged);
}

void LocalSettingViewModel::setAutoRegisterPassword(const QString& password)
{
    Assign(this, m_autoRegisterPassword, password, &LocalSettingViewModel::autoRegisterPasswordChanged);
}

void LocalSettingViewModel::setAutoStart(bool autoStart)
{
    Assign(this, m_autoStart, autoStart, &LocalSettingViewModel::autoStartChanged);
}

void LocalSettingViewModel::setUseHwDecoding(bool use)
{
    Assign(this, m_useHwDecoding, use, &LocalSettingViewModel::useHwDecodingChanged);
}

void LocalSettingViewModel::setUseController(bool use)
{
    Assign(this, m_useController, use, &LocalSettingViewModel::useControllerChanged);
}

void LocalSettingViewModel::saveSetting(bool isNoMsgBox)
{
    bool languageChanged = false;
    if (m_settings) {
        languageChanged = NormalisedLanguage(m_settings->language()) != m_language;
        m_settings->setLanguage(m_language);
        m_settings->setLocalRecordingPath(m_localRecordingPath);
        m_settings->setLocalRecordingTime(m_localRecordingTime);
        m_settings->setLocalRecordingFormat(m_localRecordingFormat);
        m_settings->setLiveBufferLength(m_liveBufferLength);
        m_settings->setAutoStart(m_autoStart);
        m_settings->setUseHwDecoding(m_useHwDecoding);
        m_settings->setUseController(m_useController);
        m_settings->saveSetting();
    }
    PassToController(m_useController, m_settings);
    if (auto* decoders = Corvane::Media::DecoderManager::instance())
        decoders->setUseHardwareDecoding(m_useHwDecoding);
    if (isNoMsgBox)
        return;
    if (languageChanged)
        emit showMessageBox(QCoreApplication::translate("CorvaneLinguist", "The system restarts"), true);
    else
        emit showMessageBox(QCoreApplication::translate("CorvaneLinguist", "Local settings changed"), false);
}

void LocalSettingViewModel::saveDeviceCredential(bool autoRegister, const QString& id, const QString& password)
{
    setAutoRegister(autoRegister);
    setAutoRegisterId(autoRegister ? id : QString());
    setAutoRegisterPassword(autoRegister ? password : QString());
    if (!m_settings)
        return;
    m_settings->setAutoRegister(m_autoRegister);
    m_settings->setAutoRegisterId(m_autoRegisterId);
    m_settings->setAutoRegisterPassword(m_autoRegisterPassword);
    m_settings->saveSetting();
}

} // namespace Corvane::Viewer
