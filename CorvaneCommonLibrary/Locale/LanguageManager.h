#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTranslator>

namespace Corvane {

// The interface language of the process: an index into LanguageTable whose
// catalogue is installed into the application. Windows retranslate their
// QML on languageChanged. GUI thread only.
class LanguageManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int language READ language WRITE setLanguage NOTIFY languageChanged)

public:
    // The process-wide instance, created on first use and kept to the end.
    static LanguageManager* getInstance();

    explicit LanguageManager(QObject* parent = nullptr);
    ~LanguageManager() override;

    // Current index; -1 until a language is set.
    int language() const { return m_language; }
    // Swaps the installed catalogue and emits languageChanged, unless the
    // index is the current one. The English catalogue stays installed
    // beneath the chosen one, so a text the chosen catalogue lacks shows in
    // English. A catalogue that does not load leaves the English texts
    // while the index still changes.
    void setLanguage(int index);
    // Sets the language the system locale names (LanguageTable).
    void selectSystemLanguage(const QLocale& locale = QLocale::system());
    void setLanguageFromSystemLocale() { selectSystemLanguage(); }

    // Index of a name; an unknown name gives English-USA.
    Q_INVOKABLE int getLanguageEnum(const QString& langText) const;
    // Name of an index; an unknown index gives "English-USA".
    Q_INVOKABLE QString getLanguageString(int langIndex) const;
    Q_INVOKABLE QString getCurrentLanguageString() const;
    // Key of the catalogue under which a device's event type is translated.
    Q_INVOKABLE QString convertEventTypeToTranslateKey(const QString& eventType) const;
    // Translated display name of an event type; the type itself when the
    // catalogue gives nothing.
    Q_INVOKABLE QString getEventDisplayName(const QString& eventType) const;
    // Translated text of a bookmark's category (and, for an event bookmark,
    // its event type); the translation key itself when the catalogue gives
    // nothing.
    Q_INVOKABLE QString getCategoryDisplayName(const QString& category, const QString& subCategory) const;

public slots:
    void setLanguageString(const QString& lang);

signals:
    void languageChanged();

private:
    QTranslator m_english;
    QTranslator m_translator;
    int m_language = -1;
};

} // namespace Corvane
