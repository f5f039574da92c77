#pragma once

namespace Corvane::Viewer {

// Makes the style module's documents (qrc:/CorvaneStyle/) available; the
// engines find it through their import path "qrc:/".
void RegisterCorvaneStyle();

} // namespace Corvane::Viewer
