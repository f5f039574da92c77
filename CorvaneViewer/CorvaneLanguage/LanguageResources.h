#pragma once

namespace Corvane::Viewer {

// Makes the language module (catalogues and QML module under
// qrc:/CorvaneLanguage/) available; the program and the tests call it before
// a language is chosen or QML is loaded.
void initLanguageResources();

} // namespace Corvane::Viewer
