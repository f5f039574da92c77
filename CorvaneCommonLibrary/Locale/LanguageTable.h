#pragma once

#include <QLocale>
#include <QString>

namespace Corvane {

// The 24 interface languages. A language's index is its value of
// CorvaneViewerDefine::CorvaneLanguage::Language and is what screens and
// the settings file exchange by name; never reorder the rows.
struct LanguageRow
{
    const char* name;            // as stored in the settings file ("English-USA")
    const char* translationFile; // compiled catalogue in the program's resources
    QLocale::Language language;  // date, time and number conventions
    QLocale::Country country;
};

class LanguageTable
{
public:
    static constexpr int Count = 24;
    static constexpr int EnglishUsa = 1;

    // Row of an index; nullptr outside 0..Count-1.
    static const LanguageRow* Row(int index);
    // Index of a name (exact spelling); -1 for a name outside the list.
    static int IndexOf(const QString& name);
    // Catalogue of an index; the English one outside the list.
    static QString TranslationFile(int index);
    // The interface language matching a system locale: Chinese in Taiwan is
    // "Taiwanese", English in the United Kingdom "English-UK", Norwegian
    // Bokmål "Norwegian"; languages without a catalogue fall back to
    // "English-USA".
    static QString SystemLanguageName(const QLocale& locale = QLocale::system());
};

} // namespace Corvane
