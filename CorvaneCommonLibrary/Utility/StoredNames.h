#pragma once

// Which names the management database stores exactly. Its text columns
// are bound up to the first zero byte, and Qt's UTF-8 decoder drops a byte
// order mark at the start: a user or layout name holding a NUL, or starting
// with U+FEFF, would silently become another name ("nul\0inside" is kept as
// "nul", "\uFEFFadmin" as "admin"). Such names are refused instead.

#include <QString>

#include <string_view>

namespace Corvane {

bool IsStorableName(std::string_view utf8);
bool IsStorableName(const QString& name);

// What a screen says when it refuses such a name.
QString UnstorableNameText();

} // namespace Corvane
