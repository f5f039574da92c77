#include "Utility/StoredNames.h"

#include <QChar>
#include <QCoreApplication>

namespace Corvane {

bool IsStorableName(std::string_view utf8)
{
    return utf8.find('\0') == std::string_view::npos && utf8.substr(0, 3) != std::string_view("\xef\xbb\xbf", 3);
}

bool IsStorableName(const QString& name)
{
    return !name.contains(QChar(0)) && !name.startsWith(QChar(0xfeff));
}

QString UnstorableNameText()
{
    return QCoreApplication::translate("CorvaneLinguist",
                                       "A name cannot hold a null character or begin with a byte order mark (U+FEFF).");
}

} // namespace Corvane
