/*
 * Holds one fixed row per interface language and answers lookups by index, by name and by system
 * locale. A row's position is its index, the number LanguageManager keeps and passes back, so
 * moving a row changes what an index means, EnglishUsa included. A system locale is turned into a
 * row name, which IndexOf can then turn into an index.
 */
#include "LanguageTable.h"

#include <array>

namespace Corvane {

namespace {

// Both English variants share one catalogue; the Finnish catalogue carries
// the name the translators gave it.
const std::array<LanguageRow, LanguageTable::Count> Rows = {{
    {"Korean", ":/CorvaneLanguage/lang_ko.qm", QLocale::Korean, QLocale::SouthKorea},
    {"English-USA", ":/CorvaneLanguage/lang_en.qm", QLocale::English, QLocale::UnitedStates},
    {"English-UK", ":/CorvaneLanguage/lang_en.qm", QLocale::English, QLocale::UnitedKingdom},
    {"Chinese", ":/CorvaneLanguage/lang_zh-cn.qm", QLocale::Chinese, QLocale::China},
    {"Croatian", ":/CorvaneLanguage/lang_hr.qm", QLocale::Croatian, QLocale::Croatia},
    {"Czech", ":/CorvaneLanguage/lang_cs.qm", QLocale::Czech, QLocale::CzechRepublic},
    {"Danish", ":/CorvaneLanguage/lang_da.qm", QLocale::Danish, QLocale::Denmark},
    {"Dutch", ":/CorvaneLanguage/lang_nl.qm", QLocale::Dutch, QLocale::Netherlands},
    {"Finnish", ":/CorvaneLanguage/lang_sv-fi.qm", QLocale::Finnish, QLocale::Finland},
    {"French", ":/CorvaneLanguage/lang_fr.qm", QLocale::French, QLocale::France},
    {"German", ":/CorvaneLanguage/lang_de.qm", QLocale::German, QLocale::Germany},
    {"Greek", ":/CorvaneLanguage/lang_el.qm", QLocale::Greek, QLocale::Greece},
    {"Hungarian", ":/CorvaneLanguage/lang_hu.qm", QLocale::Hungarian, QLocale::Hungary},
    {"Italian", ":/CorvaneLanguage/lang_it.qm", QLocale::Italian, QLocale::Italy},
    {"Japanese", ":/CorvaneLanguage/lang_ja.qm", QLocale::Japanese, QLocale::Japan},
    {"Norwegian", ":/CorvaneLanguage/lang_nb.qm", QLocale::NorwegianBokmal, QLocale::Norway},
    {"Polish", ":/CorvaneLanguage/lang_pl.qm", QLocale::Polish, QLocale::Poland},
    {"Portuguese", ":/CorvaneLanguage/lang_pt.qm", QLocale::Portuguese, QLocale::Portugal},
    {"Romanian", ":/CorvaneLanguage/lang_ro.qm", QLocale::Romanian, QLocale::Romania},
    {"Russian", ":/CorvaneLanguage/lang_ru.qm", QLocale::Russian, QLocale::Russia},
    {"Serbian", ":/CorvaneLanguage/lang_sr.qm", QLocale::Serbian, QLocale::Serbia},
    {"Spanish", ":/CorvaneLanguage/lang_es.qm", QLocale::Spanish, QLocale::Spain},
    {"Taiwanese", ":/CorvaneLanguage/lang_zh-tw.qm", QLocale::Chinese, QLocale::Taiwan},
    {"Turkish", ":/CorvaneLanguage/lang_tr.qm", QLocale::Turkish, QLocale::Turkey},
}};

} // namespace

// The pointer leads into the constant table and stays valid while the process runs; an index
// outside the table, such as -1, gives null.
const LanguageRow* LanguageTable::Row(int index)
{
    if (index < 0 || index >= Count)
        return nullptr;
    return &Rows[static_cast<std::size_t>(index)];
}

int LanguageTable::IndexOf(const QString& name)
{
    for (int i = 0; i < Count; ++i) {
        // The match is exact and case-sensitive: English-UK gives 2, english-uk gives -1.
        if (name == QLatin1String(Rows[static_cast<std::size_t>(i)].name))
            return i;
    }
    return -1;
}

QString LanguageTable::TranslationFile(int index)
{
    const LanguageRow* row = Row(index);
    return QString::fromLatin1(row ? row->translationFile : Rows[EnglishUsa].translationFile);
}

QString LanguageTable::SystemLanguageName(const QLocale& locale)
{
    const QLocale::Language language = locale.language();
    // English and Chinese each have two rows, so the country has to choose before the search by
    // language, which would stop at the first row. English in Australia gives English-USA, Chinese
    // in Hong Kong gives Chinese.
    if (language == QLocale::English)
        return QString::fromLatin1(locale.country() == QLocale::UnitedKingdom ? "English-UK" : "English-USA");
    if (language == QLocale::Chinese)
        return QString::fromLatin1(locale.country() == QLocale::Taiwan ? "Taiwanese" : "Chinese");
    // The country is ignored here: German in Austria finds the German row. A language without a
    // row, such as Arabic, falls through to English-USA.
    for (const LanguageRow& row : Rows) {
        if (row.language == language)
            return QString::fromLatin1(row.name);
    }
    return QStringLiteral("English-USA");
}

} // namespace Corvane
