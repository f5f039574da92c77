/*
 * Keeps the installed Qt translators in step with one language index and turns device names into
 * translated texts. Choosing a language by name, by locale or by index ends in setLanguage, which
 * installs the catalogues and then signals. The display functions first map a name to a catalogue
 * key and then ask QCoreApplication::translate, so their result depends on the catalogues
 * installed at that moment and must be fetched again after languageChanged.
 */
#include "LanguageManager.h"

#include "LanguageTable.h"
#include "Log.h"

#include <QByteArray>
#include <QCoreApplication>

using Corvane::LogTag::None;

namespace Corvane {

LanguageManager* LanguageManager::getInstance()
{
    // Deliberately never destroyed: windows may still read it while the
    // process ends.
    static LanguageManager* instance = new LanguageManager;
    return instance;
}

LanguageManager::LanguageManager(QObject* parent)
    : QObject(parent)
{
}

LanguageManager::~LanguageManager()
{
    // The application holds plain pointers to these members, so they are taken out before they are
    // destroyed.
    QCoreApplication::removeTranslator(&m_translator);
    QCoreApplication::removeTranslator(&m_english);
}

void LanguageManager::setLanguage(int index)
{
    if (index == m_language)
        return;
    // Both come out even when only one changes: English has to go in first again so that the
    // chosen catalogue lands on top. On the first call neither is installed and the removal does
    // nothing.
    QCoreApplication::removeTranslator(&m_translator);
    QCoreApplication::removeTranslator(&m_english);
    // The English catalogue lies beneath every other: a text a language's
    // catalogue does not give yet shows in English, never as its key (the
    // application searches the catalogue installed last first).
    const QString englishFile = LanguageTable::TranslationFile(LanguageTable::EnglishUsa);
    const bool english = m_english.load(englishFile);
    if (english)
        QCoreApplication::installTranslator(&m_english);
    const QString file = LanguageTable::TranslationFile(index);
    // Both English rows name the same file, so for English-UK the load above already decides and
    // m_translator stays out; another language loads its own file here.
    if (file == englishFile ? !english : !m_translator.load(file))
        CLOG_DEBUG(None, "set will be default language.");
    else if (file != englishFile)
        QCoreApplication::installTranslator(&m_translator);
    // Set before the signal, so that a slot reading language() sees the new index.
    m_language = index;
    emit languageChanged();
}

void LanguageManager::selectSystemLanguage(const QLocale& locale)
{
    setLanguage(getLanguageEnum(LanguageTable::SystemLanguageName(locale)));
}

void LanguageManager::setLanguageString(const QString& lang)
{
    CLOG_DEBUG(None, "LanguageManager::setLanguageString:{}", lang.toStdString());
    setLanguage(getLanguageEnum(lang));
}

int LanguageManager::getLanguageEnum(const QString& langText) const
{
    const int index = LanguageTable::IndexOf(langText);
    return index < 0 ? LanguageTable::EnglishUsa : index;
}

QString LanguageManager::getLanguageString(int langIndex) const
{
    const LanguageRow* row = LanguageTable::Row(langIndex);
    return QString::fromLatin1(row ? row->name : LanguageTable::Row(LanguageTable::EnglishUsa)->name);
}

QString LanguageManager::getCurrentLanguageString() const
{
    // Before a language is set the index is -1, which gives English-USA.
    return getLanguageString(m_language);
}

QString LanguageManager::convertEventTypeToTranslateKey(const QString& eventType) const
{
    // Devices name some event types differently from the texts the
    // catalogue knows them by.
    struct Rename
    {
        const char* eventType;
        const char* key;
    };
    static const Rename Renames[] = {
        {"Normal", "Continuous recording"},
        {"Manual", "Manual recording"},
        {"TamperingDetection", "Tampering"},
        {"FaceRecognition", "Face recognition"},
    };
    // Whole names are compared, with case: Manual becomes Manual recording, while a longer name
    // that merely contains it goes on to the replacements below.
    for (const Rename& rename : Renames) {
        if (eventType == QLatin1String(rename.eventType))
            return QString::fromLatin1(rename.key);
    }
    QString key = eventType;
    if (key.contains(QLatin1String("VideoAnalysis")))
        return key.replace(QLatin1String("VideoAnalysis"), QLatin1String("VideoAnalytics"));
    if (key.contains(QLatin1String("AudioAnalysis")))
        return key.replace(QLatin1String("AudioAnalysis"), QLatin1String("AudioAnalytics"));
    return key;
}

QString LanguageManager::getEventDisplayName(const QString& eventType) const
{
    const QByteArray key = convertEventTypeToTranslateKey(eventType).toUtf8();
    const QString text = QCoreApplication::translate("CorvaneLinguist", key.constData());
    return text.isEmpty() ? eventType : text;
}

QString LanguageManager::getCategoryDisplayName(const QString& category, const QString& subCategory) const
{
    struct Category
    {
        const char* category;
        const char* key;
    };
    static const Category Categories[] = {
        {"TIME", "BookmarkCategory.Time"},
        {"SMART", "BookmarkCategory.Smart"},
        {"TEXT", "BookmarkCategory.Text"},
        {"AI_PERSON", "ObjectDetection.Person"},
        {"AI_FACE", "ObjectDetection.Face"},
        {"AI_FACE_RECOGNITION", "FaceRecognition"},
        {"AI_VEHICLE", "ObjectDetection.Vehicle"},
        {"AI_LICENSEPLATE", "ObjectDetection.LicensePlate"},
    };
    // A category not in the table serves as its own key. For EVENT the sub-category decides
    // instead: EVENT with Normal gives Continuous recording, the same key getEventDisplayName
    // uses.
    QString key = category;
    if (category == QLatin1String("EVENT")) {
        key = convertEventTypeToTranslateKey(subCategory);
    } else {
        for (const Category& entry : Categories) {
            if (category == QLatin1String(entry.category)) {
                key = QString::fromLatin1(entry.key);
                break;
            }
        }
    }
    const QByteArray utf8 = key.toUtf8();
    const QString text = QCoreApplication::translate("CorvaneLinguist", utf8.constData());
    // translate hands back the key when no catalogue has it, so this covers an empty result.
    return text.isEmpty() ? key : text;
}

} // namespace Corvane
