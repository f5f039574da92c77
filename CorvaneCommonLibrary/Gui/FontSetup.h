#pragma once

#include <QString>
#include <QStringList>

class QGuiApplication;

namespace Corvane {

// The fonts of a language: files added to the application font database in
// order, and the family then made the application font. Chinese and
// Taiwanese have none (the system font stays).
struct FontSet
{
    QStringList files;
    QString family;
};

// The set of a Language value; empty for Chinese (3) and Taiwanese (22).
// Latin fonts come from the resources (":/font/"), the Korean and Japanese
// sets from the CJK collections of fonts-noto-cjk (the families inside the
// collection are "Noto Sans CJK KR" and "Noto Sans CJK JP").
FontSet fontSetFor(int language);

// Registers the language's font set and makes its family the application
// font; a file that cannot be added stops it with the font unchanged.
void setupFontFamily(QGuiApplication& application, int language);

// Makes the Latin font files available under ":/font/"; called by the
// programs and the tests before the fonts are set up.
void initFontResources();

} // namespace Corvane
