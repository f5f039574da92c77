/*
 * Keeps the viewer's settings in m_values and moves them between memory and one QSettings file.
 * Reads and writes of that file go through access, which checks it, opens it, runs the caller's
 * lambda and moves a damaged file out of the way. loadSetting and saveSetting walk the Keys table
 * and handle the encrypted passwords and the recording folder separately; window and shortcut
 * values bypass m_values. Some setters change memory only, until the next save, while others store
 * at once. Call loadSetting before the first save, or the defaults overwrite what is stored.
 */
#include "QLocalSettings.h"

#include "AutoStartEntry.h"
#include "Locale/LanguageTable.h"
#include "Log.h"
#include "Settings/SettingsFileGuard.h"
#include "Utility/DataSaveProblems.h"
#include "Utility/PathUtility.h"
#include "Utility/PrivateDataFiles.h"
#include "Utility/VersionManager.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

using Corvane::LogTag::None;

namespace Corvane {

namespace {

using Values = LocalSettingsValues;
using Field = std::variant<bool Values::*, int Values::*, QString Values::*, QStringList Values::*>;

// LoadOnly keeps saveSetting from writing a key, so what the file holds for it survives a full
// save.
enum class Persist { LoadAndSave, LoadOnly };

// The keys stored as plain values, as "Group/Key". Passwords, the recording
// folder and the language name have rules of their own (loadSetting,
// saveSetting). LoadOnly keys are written by slots of their own or never.
struct KeySpec
{
    const char* path;
    Field field;
    Persist persist;
};

// One row drives both directions: loadSetting converts by the member's type, saveSetting writes
// LoadAndSave rows back. A new row needs a member of one of the four types in Field. loadSetting
// also takes a file with content but none of these keys as damaged, so removing rows affects that
// test too.
const KeySpec Keys[] = {
    {"Login/ID", &Values::id, Persist::LoadAndSave},
    {"Login/SavePassword", &Values::savePassword, Persist::LoadAndSave},
    {"Login/AutoLogin", &Values::autoLogin, Persist::LoadAndSave},
    {"Login/LicenseAgreed", &Values::licenseAgreed, Persist::LoadOnly},
    {"Login/CollectingAgreed", &Values::collectingAgreed, Persist::LoadOnly},
    {"Login/StatisticsTest", &Values::statisticsTest, Persist::LoadAndSave},
    {"Main/Language", &Values::language, Persist::LoadAndSave},
    {"Main/LocalRecordingTime", &Values::localRecordingTime, Persist::LoadAndSave},
    {"Main/LocalRecordingFormat", &Values::localRecordingFormat, Persist::LoadAndSave},
    {"Main/LiveBufferLength", &Values::liveBufferLength, Persist::LoadAndSave},
    {"Main/LiveVideoLossTimeout", &Values::liveVideoLossTimeout, Persist::LoadAndSave},
    {"Main/PlayVideoLossTimeout", &Values::playVideoLossTimeout, Persist::LoadAndSave},
    {"Main/MaxLayoutVideoItems", &Values::maxLayoutVideoItems, Persist::LoadAndSave},
    {"Main/MaxLayoutWebItems", &Values::maxLayoutWebItems, Persist::LoadAndSave},
    {"Main/MediaReconnectPeriod", &Values::mediaReconnectPeriod, Persist::LoadAndSave},
    {"Main/DpiPassThrough", &Values::dpiPassThrough, Persist::LoadAndSave},
    {"Main/AutoStart", &Values::autoStart, Persist::LoadAndSave},
    {"Main/UseHardwareDecoding", &Values::useHwDecoding, Persist::LoadAndSave},
    {"Main/UseController", &Values::useController, Persist::LoadAndSave},
    {"Main/ControllerVendorId", &Values::controllerVendorId, Persist::LoadOnly},
    {"Main/IntelQuickSync", &Values::intelQuickSync, Persist::LoadAndSave},
    {"Main/NVidiaCuvid", &Values::nvidiaCuvid, Persist::LoadAndSave},
    {"Main/VideoToolbox", &Values::videoToolbox, Persist::LoadAndSave},
    // The per-user window groups carry the per-window values.
    {"Main/DisplayOsd", &Values::displayOsd, Persist::LoadOnly},
    {"Main/DisplayVideoStatus", &Values::displayVideoStatus, Persist::LoadOnly},
    {"Main/Z4SipDaemonPort", &Values::z4SipDaemonPort, Persist::LoadAndSave},
    {"Main/SortByChannelNumber", &Values::sortByChannelNumber, Persist::LoadAndSave},
    {"Main/LiveSnapShotDuration", &Values::liveSnapShotDuration, Persist::LoadAndSave},
    {"Main/UseOpenGLES", &Values::useOpenGLES, Persist::LoadAndSave},
    {"Main/EnableSearch", &Values::enableSearch, Persist::LoadAndSave},
    {"Main/EnableBookmark", &Values::enableBookmark, Persist::LoadAndSave},
    {"Main/EnableFisheye", &Values::enableFisheye, Persist::LoadAndSave},
    {"Main/EnableThumbnail", &Values::enableThumbnail, Persist::LoadAndSave},
    {"Main/MaxAutoHighProfileCount", &Values::maxAutoHighProfileCount, Persist::LoadAndSave},
    {"Device/AutoRegisterId", &Values::autoRegisterId, Persist::LoadAndSave},
    {"Device/AutoRegister", &Values::autoRegister, Persist::LoadAndSave},
    {"Event/EventTestVisible", &Values::eventTestVisible, Persist::LoadAndSave},
    {"Event/MaxEventCount", &Values::maxEventCount, Persist::LoadAndSave},
    {"Event/EventTestDeviceId", &Values::eventTestDeviceId, Persist::LoadAndSave},
    {"Event/EventTestCameraId", &Values::eventTestCameraId, Persist::LoadAndSave},
    {"Event/EventNotifications", &Values::eventNotifications, Persist::LoadAndSave},
    {"Event/EventNotificationShowAll", &Values::eventNotificationShowAll, Persist::LoadAndSave},
    {"Event/SystemNotificationShowAll", &Values::systemNotificationShowAll, Persist::LoadAndSave},
    {"Update/UpdateServerURL", &Values::updateServerURL, Persist::LoadAndSave},
    {"Update/UpdateServerInfoFile", &Values::updateServerInfoFile, Persist::LoadAndSave},
    {"Update/UseUpdateCheck", &Values::useUpdateCheck, Persist::LoadAndSave},
    {"Update/DeviceUpdateServerURL", &Values::deviceUpdateServerURL, Persist::LoadAndSave},
    {"Update/CheckUpdateServerInterval", &Values::checkUpdateServerInterval, Persist::LoadAndSave},
    {"Main/ExtraTrustedCaFile", &Values::extraTrustedCaFile, Persist::LoadAndSave},
};

// Left out of Keys because their stored form differs from the member: the passwords are cipher
// bytes, the recording folder is UTF-8 bytes, and HashPassword is written according to whether a
// cipher text was produced.
const char* const PasswordKey = "Login/Password";
const char* const HashPasswordKey = "Login/HashPassword";
const char* const RecordingPathKey = "Main/LocalRecordingPath";
const char* const AutoRegisterPasswordKey = "Device/AutoRegisterPassword";
const char* const ShortcutUseKey = "Shortcut/ShortcutUse";

// These names are the group names in the file; changing one would cut users off from the values
// they have stored under it.
const char* WindowGroupName(QLocalSettings::WindowGroup group)
{
    switch (group) {
    case QLocalSettings::WindowGroup::DisplayOsd: return "DisplayOsd";
    case QLocalSettings::WindowGroup::DisplayVideoStatus: return "DisplayVideoStatus";
    case QLocalSettings::WindowGroup::IsLinkedMode: return "IsLinkedMode";
    case QLocalSettings::WindowGroup::IsMultiTimelineMode: return "IsMultiTimelineMode";
    case QLocalSettings::WindowGroup::IsThumbnailMode: return "IsThumbnailMode";
    case QLocalSettings::WindowGroup::Layout: return "Layout";
    case QLocalSettings::WindowGroup::PanelFlipList: return "PanelFlipList";
    case QLocalSettings::WindowGroup::Screen: return "Screen";
    case QLocalSettings::WindowGroup::TimelineHeight: return "TimelineHeight";
    case QLocalSettings::WindowGroup::ViewerModes: return "ViewerModes";
    case QLocalSettings::WindowGroup::WindowPosition: return "WindowPosition";
    }
    return "";
}

// Conversions of stored values. A value that does not convert gives the
// zero value; Qt's own conversion would read any text but "false" and "0"
// as true.
bool ToBool(const QVariant& value)
{
    // A format that keeps types gives a real bool. An INI file gives text, which is read by the
    // rules below.
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    // " True " and "2" give true; "0", "yes" and an empty text give false.
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber);
    return isNumber && number != 0;
}

// Text that is no number, or does not fit an int, gives 0 and not the setting's default: "abc" for
// Main/MediaReconnectPeriod loads as 0, while a missing key keeps 10.
int ToInt(const QVariant& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

// Declared without a body, so a new type in Field fails to link until it gets a specialisation
// here.
template <typename T>
T Convert(const QVariant& value);
template <>
bool Convert<bool>(const QVariant& value)
{
    return ToBool(value);
}
template <>
int Convert<int>(const QVariant& value)
{
    return ToInt(value);
}
template <>
QString Convert<QString>(const QVariant& value)
{
    return value.toString();
}
template <>
QStringList Convert<QStringList>(const QVariant& value)
{
    // A single stored string also converts, to a list of one entry.
    return value.toStringList();
}

// Qt's own reader reserves room for as many entries as a list's count says
// before reading one, so a damaged count could exhaust memory; this one
// appends what it actually reads. Written in Qt's own form.
void SaveStringLists(QDataStream& stream, const void* data)
{
    stream << *static_cast<const QList<QStringList>*>(data);
}

// Reads a count, then per list a length and its strings. Both loops test the stream status, so a
// count of 4 billion in a file of a few bytes ends at the first read past the end.
void LoadStringLists(QDataStream& stream, void* data)
{
    auto& lists = *static_cast<QList<QStringList>*>(data);
    lists.clear();
    quint32 count = 0;
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        quint32 length = 0;
        stream >> length;
        QStringList list;
        for (quint32 j = 0; j < length && stream.status() == QDataStream::Ok; ++j) {
            QString text;
            stream >> text;
            list.append(text);
        }
        lists.append(list);
    }
    // A broken stream gives an empty result, so callers do not see a half-read layout.
    if (stream.status() != QDataStream::Ok)
        lists.clear();
}

// Creates the file owner-only, or takes group and others' access away from
// an existing one. Qt rewrites the file through a temporary file that keeps
// the permissions of the file it replaces.
void MakeOwnerOnly(const QString& filePath)
{
    // The folder comes first, since the file is created inside it.
    PrivateDataFiles::MakeFolder(QFileInfo(filePath).path());
    PrivateDataFiles::MakeFile(filePath);
}

} // namespace

void QLocalSettings::registerSettingsTypes()
{
    // call_once makes one thread fill listsType and the others wait, so the id is set before it is
    // used below.
    static std::once_flag once;
    static int listsType = 0;
    std::call_once(once, [] {
        listsType = qRegisterMetaType<QList<QStringList>>("viewer_settings");
        qRegisterMetaType<QStringList>("qStringList");
    });
    // Again on every call: whoever registered stream operators last wins.
    QMetaType::registerStreamOperators(listsType, SaveStringLists, LoadStringLists);
}

QString QLocalSettings::DefaultFilePath()
{
    return GetAppDocumentsPath() + QLatin1Char('/') + QLatin1String(FileName);
}

// With "public" set to C:\Users\Public the result is C:/Users/Public/Videos. Without that variable
// it is the user's documents folder.
QString QLocalSettings::DefaultRecordingFolder()
{
    QString shared = qEnvironmentVariable("public");
    if (!shared.isEmpty())
        return shared.replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("/Videos");
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Does not read the settings file: m_values holds the defaults until loadSetting runs. The stream
// operators are registered here already, ahead of the first access.
QLocalSettings::QLocalSettings(QString filePath, QSettings::Format format, QObject* parent, QString machineIdPath)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_format(format)
    , m_machineIdPath(std::move(machineIdPath))
    , m_values(defaultValues())
{
    registerSettingsTypes();
}

QLocalSettings::~QLocalSettings() = default;

// The common starting point of the constructor, loadSetting and reset. The recording folder is
// worked out anew on each call, as it follows the environment.
LocalSettingsValues QLocalSettings::defaultValues() const
{
    LocalSettingsValues values;
    values.localRecordingPath = DefaultRecordingFolder();
    return values;
}

// Frees the settings path, so that the next write starts a new file. loadSetting looks for the
// copy under the same ".damaged" suffix, so the two must change together.
void QLocalSettings::moveAside(const char* operation, const std::string& reason) const
{
    // Keep it for a person to look at and go on with defaults.
    const QString damaged = m_filePath + QStringLiteral(".damaged");
    // QFile::rename does not overwrite, so an earlier copy has to go first; just the latest
    // damaged file is kept.
    QFile::remove(damaged);
    const bool moved = QFile::rename(m_filePath, damaged);
    CLOG_ERROR(None, "QLocalSettings::{} the settings file {} is damaged ({}); {} {}", operation,
               m_filePath.toStdString(), reason, moved ? "moved it to" : "could not move it to", damaged.toStdString());
}

// Runs body on the opened settings and returns false only when the file was judged damaged. In
// that case body did not run, or stopped part way when memory ran out, so callers give their
// results a starting value first. A file that could not be accessed is logged and still returns
// true.
bool QLocalSettings::access(const char* operation, Access mode,
                            const std::function<void(QSettings&)>& body) const
{
    registerSettingsTypes();
    // Qt deserialises every stored value of a group it reads, of whatever
    // type the file names; only the list type registered above is safe.
    static const SettingsFileGuard guard({QByteArrayLiteral("QList<QStringList>")});
    // The raw file is checked before a QSettings object exists, because reading through QSettings
    // would already deserialise the stored values.
    const QString unsafe = guard.fileProblem(m_filePath);
    if (!unsafe.isEmpty()) {
        moveAside(operation, unsafe.toStdString());
        return false;
    }
    // Comes before QSettings opens the file, so that its rewrite takes over the narrowed
    // permissions. Reads skip it and so do not create the file.
    if (mode == Access::Write)
        MakeOwnerOnly(m_filePath);
    try {
        QSettings settings(m_filePath, m_format);
        body(settings);
        // setValue only changes memory. sync writes it out now, and only then does status tell
        // whether the write worked.
        settings.sync();
        if (settings.status() == QSettings::AccessError) {
            CLOG_ERROR(None, "QLocalSettings::{} cannot access {}", operation, m_filePath.toStdString());
            // Only a failed write is reported to DataSaveProblems, since that is where data is
            // lost; a failed read is just logged.
            if (mode == Access::Write) {
                // Qt writes through a new file beside the old one: the folder
                // must take it.
                QTemporaryFile probe(QFileInfo(m_filePath).absolutePath() + QStringLiteral("/XXXXXX.probe"));
                // The probe tells two causes apart: if a new file can be opened in the folder, the
                // folder is not the obstacle. QTemporaryFile deletes the probe when it goes out of
                // scope.
                const std::string reason =
                    probe.open() ? std::string("the file could not be written (is the disk full?)")
                                 : "its folder cannot be written: " + probe.errorString().toStdString();
                DataSaveProblems::Report(FileName, m_filePath.toStdString(), reason);
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        // Qt parses a whole group at a time, so the group (and every save)
        // stays unusable while the file is in place.
        moveAside(operation, "reading it exhausted the memory");
        return false;
    }
}

// Obtains the key on first use and remembers the outcome, so a start without stored passwords
// needs no key.
bool QLocalSettings::cipherReady() const
{
    if (!m_cipherTried) {
        // Set before the attempt, so a failure is neither retried nor logged again for the life of
        // this object.
        m_cipherTried = true;
        const QString passphrase = SettingsPassphrase::Obtain(m_filePath, m_machineIdPath);
        if (!passphrase.isEmpty()) {
            m_cipher = std::make_unique<AesCipher>();
            // SetKey reports success as 0. On failure m_cipher exists but m_cipherKeyed stays
            // false, so test the flag and not the pointer.
            m_cipherKeyed = m_cipher->SetKey(passphrase) == 0;
        }
        if (!m_cipherKeyed)
            CLOG_ERROR(None, "QLocalSettings: no key for stored passwords; passwords are not kept");
    }
    return m_cipherKeyed;
}

// An empty result means that nothing can be stored; saveSetting then writes an empty password
// instead of the plain text.
QByteArray QLocalSettings::encrypt(const QString& text) const
{
    return cipherReady() ? m_cipher->Encrypt(text) : QByteArray();
}

// Without a key the result is an empty string, the same as having no password.
QString QLocalSettings::decrypt(const QByteArray& data) const
{
    return cipherReady() ? m_cipher->Decrypt(data) : QString();
}

// Fills a local copy and replaces m_values at the end, so whoever handles the signal sees a
// complete set. Stages: read the file, judge its condition, correct single values, decrypt the
// passwords, publish.
void QLocalSettings::loadSetting()
{
    CLOG_INFO(None, "QLocalSettings::loadSetting() file path : {} Exist:{}", m_filePath.toStdString(),
              QFile::exists(m_filePath) ? 1 : 0);
    LocalSettingsValues values = defaultValues();
    QByteArray storedPassword;
    QByteArray storedAutoRegisterPassword;
    bool formatError = false;
    bool anyKnownKey = false;
    const bool read = access("loadSetting", Access::Read, [&](QSettings& settings) {
        for (const KeySpec& spec : Keys) {
            const QString key = QLatin1String(spec.path);
            // A missing key must be skipped, not converted: Convert would turn the absent value
            // into 0, false or an empty text and wipe out the default.
            if (!settings.contains(key))
                continue;
            anyKnownKey = true;
            const QVariant stored = settings.value(key);
            // The member pointer in the row selects the type: for Event/MaxEventCount it is int
            // Values::*, so T is int and Convert<int> runs. decay_t removes the reference that
            // decltype yields.
            std::visit(
                [&](auto member) {
                    using T = std::decay_t<decltype(values.*member)>;
                    values.*member = Convert<T>(stored);
                },
                spec.field);
        }
        values.hashPassword = ToBool(settings.value(QLatin1String(HashPasswordKey), false));
        storedPassword = settings.value(QLatin1String(PasswordKey)).toByteArray();
        // The ciphers leave the lambda as raw bytes; they are decrypted only after the file has
        // been judged.
        storedAutoRegisterPassword = settings.value(QLatin1String(AutoRegisterPasswordKey)).toByteArray();
        const QString pathKey = QLatin1String(RecordingPathKey);
        // Stored as UTF-8 bytes by saveSetting, so it has to be read as bytes and decoded the same
        // way.
        if (settings.contains(pathKey))
            values.localRecordingPath = QString::fromUtf8(settings.value(pathKey).toByteArray());
        // Taken inside the lambda, because the QSettings object is gone once access returns.
        formatError = settings.status() == QSettings::FormatError;
    });
    // Body may have filled some members before memory ran out; start again from the defaults
    // rather than use a mixture.
    if (!read)
        values = defaultValues();
    // Read what could be read; the screens say that the rest was lost. A
    // file with content but none of the keys is as damaged as one Qt calls
    // malformed (Qt skips lines it cannot read without a word).
    const QFileInfo file(m_filePath);
    // A missing file has size 0, so a first start does not count as damage.
    const bool unreadable = !anyKnownKey && file.size() > 0;
    m_loadFoundDamage = !read || formatError || unreadable;
    // Nothing but a failed write leaves the file empty; it is said as well,
    // for the agreement screens it brings back.
    m_loadFoundEmptyFile = read && file.exists() && file.size() == 0;
    // Names the copy only when this load rejected the file and a copy exists; a copy left by an
    // earlier run is not announced after a good load.
    m_damagedCopyPath = !read && QFile::exists(m_filePath + QStringLiteral(".damaged"))
                            ? m_filePath + QStringLiteral(".damaged")
                            : QString();
    if (read && (formatError || unreadable))
        CLOG_ERROR(None, "QLocalSettings::loadSetting the settings file {} is damaged; what could be read is used",
                   m_filePath.toStdString());

    // Maps the short name onto the one that LocalSettingsValues uses as its default.
    if (values.language == QLatin1String("English"))
        values.language = QStringLiteral("English-USA");
    // Z4Sip takes the port as uint16_t, where 70000 would wrap to 4464. A number outside 0 to
    // 65535 becomes 0 instead.
    if (values.z4SipDaemonPort < 0 || values.z4SipDaemonPort > 65535)
        values.z4SipDaemonPort = 0;
    // Only a digest is ever remembered; a password kept as typed (by an
    // older version, for a directory account) is not used.
    if (values.hashPassword && !storedPassword.isEmpty())
        values.password = decrypt(storedPassword);
    // With automatic registration off, the stored cipher is not decrypted but kept as it is, and
    // saveSetting writes it back. The password thus survives while the option is off. Clearing
    // first drops what an earlier load had kept.
    m_keptAutoRegisterCipher.clear();
    if (values.autoRegister) {
        if (!storedAutoRegisterPassword.isEmpty())
            values.autoRegisterPassword = decrypt(storedAutoRegisterPassword);
    } else {
        m_keptAutoRegisterCipher = storedAutoRegisterPassword;
    }
    // Assigned before the signal, since directly connected slots run inside the emit and would
    // otherwise read the old values.
    m_values = std::move(values);
    emit eventSettingsChanged();

    CLOG_INFO(None, "QLocalSettings::LoadSetting() Main: language={}, localPath={}, passThrough={}, "
                    "m_updateServerURL={}",
              m_values.language.toStdString(), m_values.localRecordingPath.toStdString(), m_values.dpiPassThrough,
              m_values.updateServerURL.toStdString());
}

// Writes the LoadAndSave rows and the separately handled keys, then brings the autostart entry in
// line. Encryption is done before the file is opened, so the lambda only stores finished values.
void QLocalSettings::saveSetting()
{
    // A password without the hash mark is not stored: the file then gets HashPassword=false and an
    // empty password.
    const bool storePassword = !m_values.password.isEmpty() && m_values.hashPassword;
    const QByteArray passwordCipher = storePassword ? encrypt(m_values.password) : QByteArray();
    // Three outcomes: the cipher of the password in memory, else the cipher kept by loadSetting,
    // else an empty string. A password in memory that cannot be encrypted also ends as the empty
    // string.
    QVariant autoRegisterPassword = QString();
    if (!m_values.autoRegisterPassword.isEmpty()) {
        const QByteArray cipher = encrypt(m_values.autoRegisterPassword);
        if (!cipher.isEmpty())
            autoRegisterPassword = cipher;
    } else if (!m_keptAutoRegisterCipher.isEmpty()) {
        autoRegisterPassword = m_keptAutoRegisterCipher;
    }

    access("saveSetting", Access::Write, [&](QSettings& settings) {
        for (const KeySpec& spec : Keys) {
            if (spec.persist != Persist::LoadAndSave)
                continue;
            // The member's own type decides the QVariant type, matching what Convert expects on
            // the way back.
            std::visit([&](auto member) { settings.setValue(QLatin1String(spec.path), m_values.*member); },
                       spec.field);
        }
        // Both keys are written in either case, so an old cipher does not remain once the password
        // is gone and the mark always fits the password beside it.
        if (!passwordCipher.isEmpty()) {
            settings.setValue(QLatin1String(HashPasswordKey), true);
            settings.setValue(QLatin1String(PasswordKey), passwordCipher);
        } else {
            settings.setValue(QLatin1String(HashPasswordKey), false);
            settings.setValue(QLatin1String(PasswordKey), QString());
        }
        settings.setValue(QLatin1String(RecordingPathKey), m_values.localRecordingPath.toUtf8());
        settings.setValue(QLatin1String(AutoRegisterPasswordKey), autoRegisterPassword);
    });
    // Runs after each save, whatever setting was changed and whether or not the write worked.
    updateShortcut(m_values.autoStart);
    CLOG_INFO(None, "QLocalSettings::saveSetting() :{} {}", m_values.language.toStdString(),
              m_values.localRecordingPath.toStdString());
}

// Stores this one key at once. Its row is LoadOnly, so saveSetting would not write it, and other
// unsaved changes in m_values stay in memory.
void QLocalSettings::setLicenseAgreed()
{
    m_values.licenseAgreed = true;
    access("setLicenseAgreed", Access::Write,
           [](QSettings& settings) { settings.setValue(QStringLiteral("Login/LicenseAgreed"), true); });
}

// Stored at once like the licence agreement. A refusal is written too, as false, which
// containCollectingAgreed tells apart from no answer.
void QLocalSettings::setCollectingAgreed(bool collectingAgreed)
{
    m_values.collectingAgreed = collectingAgreed;
    access("setCollectingAgreed", Access::Write, [collectingAgreed](QSettings& settings) {
        settings.setValue(QStringLiteral("Login/CollectingAgreed"), collectingAgreed);
    });
}

// Asks the file and not m_values, where false may be a stored refusal or just the default. A file
// that is rejected gives false.
bool QLocalSettings::containCollectingAgreed() const
{
    bool contains = false;
    access("containCollectingAgreed", Access::Read, [&contains](QSettings& settings) {
        contains = settings.contains(QStringLiteral("Login/CollectingAgreed"));
    });
    CLOG_INFO(None, "QLocalSettings::containCollectingAgreed() {}", contains);
    return contains;
}

void QLocalSettings::setLocalRecordingPath(const QString& path)
{
    // No signal for an unchanged path. A changed one stays in memory until the next saveSetting.
    if (path == m_values.localRecordingPath)
        return;
    m_values.localRecordingPath = path;
    emit localRecordingPathChanged();
}

void QLocalSettings::setAutoRegisterPassword(const QString& password)
{
    m_values.autoRegisterPassword = password;
    // The kept cipher must go as well: otherwise setting an empty password would make saveSetting
    // write the old one back.
    m_keptAutoRegisterCipher.clear();
}

void QLocalSettings::setEventNotifications(const QStringList& events)
{
    // An empty list takes the one-empty-entry form of the default, so "none" has a single form in
    // memory and in the file.
    m_values.eventNotifications = events.isEmpty() ? QStringList{QString()} : events;
    emit eventSettingsChanged();
}

// Changes memory only and signals even when the value is the same; saveSetting makes it last.
void QLocalSettings::setEventNotificationShowAll(bool isShowAll)
{
    m_values.eventNotificationShowAll = isShowAll;
    emit eventSettingsChanged();
}

void QLocalSettings::setSystemNotificationShowAll(bool isShowAll)
{
    m_values.systemNotificationShowAll = isShowAll;
    emit eventSettingsChanged();
}

// Returns to the defaults and saves them. The two agreements, the statistics switch and, in the
// file, the LoadOnly keys, window groups and shortcut list stay as they are. The language follows
// the system instead of the fixed default.
void QLocalSettings::reset()
{
    CLOG_INFO(None, "QLocalSettings::reset() start");
    LocalSettingsValues values = defaultValues();
    values.licenseAgreed = m_values.licenseAgreed;
    values.collectingAgreed = m_values.collectingAgreed;
    values.statisticsTest = m_values.statisticsTest;
    values.language = LanguageTable::SystemLanguageName();
    m_values = std::move(values);
    // Without this, saveSetting below would write the old registration password back, as the new
    // values hold none.
    m_keptAutoRegisterCipher.clear();
    emit eventSettingsChanged();
    saveSetting();
    CLOG_INFO(None, "QLocalSettings::reset() end");
}

// Like the other two channel counts and the sort order below, this writes the full set of
// settings, so other changes still waiting in m_values are stored with it. No signal is sent.
void QLocalSettings::saveCudaChannelCount(int count)
{
    m_values.nvidiaCuvid = count;
    saveSetting();
}

void QLocalSettings::saveQsvChannelCount(int count)
{
    m_values.intelQuickSync = count;
    saveSetting();
}

void QLocalSettings::saveToolboxChannelCount(int count)
{
    m_values.videoToolbox = count;
    saveSetting();
}

void QLocalSettings::setSortByChannelNumber(bool sort)
{
    m_values.sortByChannelNumber = sort;
    saveSetting();
}

// Makes the autostart entry match the flag. An entry that exists is left untouched, so a program
// that has moved is not entered anew until the option has been saved as off and on again.
void QLocalSettings::updateShortcut(bool isAutoStart)
{
    CLOG_INFO(None, "QLocalSettings:: updateShortcut {}", isAutoStart);
    // The partner edition has a file name and title of its own, so switching one edition off does
    // not remove the entry of the other.
    const bool partner = VersionManager::Instance()->z4Support() != 0;
    const QString program = QCoreApplication::applicationFilePath();
    const AutoStartEntry entry(AutoStartEntry::DefaultFolder(),
                               partner ? QStringLiteral("Z4Viewer.desktop") : QStringLiteral("CorvaneViewer.desktop"),
                               partner ? QStringLiteral("Z4 Viewer") : QStringLiteral("Corvane Viewer"), program);
    if (isAutoStart) {
        CLOG_INFO(None, "QLocalSettings::updateShortcut : Make shortcut from {}", program.toStdString());
        if (!QFile::exists(program) || entry.exists()) {
            CLOG_INFO(None,
                      "QLocalSettings::updateShortcut Either source file {} does not exist or Destination file {} "
                      "already exist",
                      program.toStdString(), entry.path().toStdString());
            return;
        }
        if (!entry.create())
            CLOG_WARN(None, "QLocalSettings::updateShortcut Copy Failed");
        return;
    }
    CLOG_INFO(None, "QLocalSettings::updateShortcut : Delete shortcut at {}", entry.path().toStdString());
    // Also fails when there was no entry, which is the usual case with the option off; hence an
    // information line and no warning.
    if (!entry.remove())
        CLOG_INFO(None, "QLocalSettings:updateShortcut: Remove Failed");
}

void QLocalSettings::loadShortcutUse(QVariantList& out) const
{
    CLOG_DEBUG(None, "QLocalSettings::loadShortcutUse");
    // Cleared first, because the lambda does not run when the file is rejected. A missing key
    // gives an empty list too.
    out.clear();
    access("loadShortcutUse", Access::Read,
           [&out](QSettings& settings) { out = settings.value(QLatin1String(ShortcutUseKey)).toList(); });
}

void QLocalSettings::saveShortcutUse(const QList<int>& list)
{
    CLOG_DEBUG(None, "QLocalSettings::saveShortcutUse");
    // Converted because QSettings stores a QVariantList directly, and loadShortcutUse reads the
    // value back with toList.
    QVariantList values;
    for (const int value : list)
        values.append(value);
    access("saveShortcutUse", Access::Write,
           [&values](QSettings& settings) { settings.setValue(QLatin1String(ShortcutUseKey), values); });
}

// The key is the login id inside the group, so each user has values of their own: Screen/user1
// beside Screen/user2. An unknown user, or a rejected file, gives an empty list.
void QLocalSettings::loadWindow(WindowGroup group, const QString& loginId, QStringList& out) const
{
    out.clear();
    access("loadWindowSetting", Access::Read, [&](QSettings& settings) {
        settings.beginGroup(QLatin1String(WindowGroupName(group)));
        out = settings.value(loginId).toStringList();
        settings.endGroup();
    });
}

// For groups that hold a list of lists. The value is stored in binary form and comes back through
// LoadStringLists; a value of another type gives an empty list.
void QLocalSettings::loadWindow(WindowGroup group, const QString& loginId, QList<QStringList>& out) const
{
    out.clear();
    access("loadWindowSetting", Access::Read, [&](QSettings& settings) {
        settings.beginGroup(QLatin1String(WindowGroupName(group)));
        out = settings.value(loginId).value<QList<QStringList>>();
        settings.endGroup();
    });
}

// Replaces this user's list in the group and leaves other users' entries alone. It reaches the
// file at once, without saveSetting.
void QLocalSettings::saveWindow(WindowGroup group, const QString& loginId, const QStringList& list)
{
    access("saveWindowSetting", Access::Write, [&](QSettings& settings) {
        settings.beginGroup(QLatin1String(WindowGroupName(group)));
        settings.setValue(loginId, list);
        settings.endGroup();
    });
}

void QLocalSettings::saveWindow(WindowGroup group, const QString& loginId, const QList<QStringList>& list)
{
    access("saveWindowSetting", Access::Write, [&](QSettings& settings) {
        settings.beginGroup(QLatin1String(WindowGroupName(group)));
        // QVariant has no constructor for this type, so fromValue wraps it. QSettings then
        // serialises it with SaveStringLists, under the one type name that the guard in access
        // lets through.
        settings.setValue(loginId, QVariant::fromValue(list));
        settings.endGroup();
    });
}

// The named readers and writers of the per-user window groups.
#define CORVANE_WINDOW_GROUP(Name, Type)                                                                  \
    void QLocalSettings::loadWindow##Name(const QString& loginId, Type& out) const                        \
    {                                                                                                      \
        loadWindow(WindowGroup::Name, loginId, out);                                                       \
    }                                                                                                      \
    void QLocalSettings::saveWindow##Name(const QString& loginId, const Type& list)                       \
    {                                                                                                      \
        saveWindow(WindowGroup::Name, loginId, list);                                                      \
    }
// Each row defines a pair such as loadWindowLayout and saveWindowLayout, and the second argument
// picks the overload. It therefore also fixes the stored form: changing it for an existing group
// would make values already in the file unreadable or read them differently.
CORVANE_WINDOW_GROUP(DisplayOsd, QStringList)
CORVANE_WINDOW_GROUP(DisplayVideoStatus, QStringList)
CORVANE_WINDOW_GROUP(IsLinkedMode, QStringList)
CORVANE_WINDOW_GROUP(IsMultiTimelineMode, QStringList)
CORVANE_WINDOW_GROUP(IsThumbnailMode, QStringList)
CORVANE_WINDOW_GROUP(Layout, QList<QStringList>)
CORVANE_WINDOW_GROUP(PanelFlipList, QList<QStringList>)
CORVANE_WINDOW_GROUP(Screen, QStringList)
CORVANE_WINDOW_GROUP(TimelineHeight, QStringList)
CORVANE_WINDOW_GROUP(ViewerModes, QStringList)
CORVANE_WINDOW_GROUP(WindowPosition, QStringList)
#undef CORVANE_WINDOW_GROUP

} // namespace Corvane
