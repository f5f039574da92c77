/*
 * Looks for known model names inside a camera's model text. The names are sorted once, on first
 * use, and searched in that order, which decides the match when several fit.
 */
#include "Utility/FisheyeModel.h"

#include <algorithm>

namespace Corvane {

const std::vector<std::string>& FisheyeModelNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {
            "MVF-2010", "MVF-2010R", "MVF-3010",  "MVF-5010",  "MVF-5010R",
            "MVF-6012", "MVF-8010",  "MVF-8010R", "MVF-9010RV",
        };
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}

bool IsFisheyeModel(const std::string& model, std::string& lensType)
{
    for (const std::string& name : FisheyeModelNames()) {
        // Case counts, and a shorter name sorts before a longer one that starts with it:
        // "MVF-5010R" matches "MVF-5010" first.
        if (model.find(name) != std::string::npos) {
            lensType = name;
            return true;
        }
    }
    return false;
}

bool IsFisheyeModel(const QString& model, QString& lensType)
{
    std::string found;
    if (!IsFisheyeModel(model.toStdString(), found))
        return false;
    lensType = QString::fromStdString(found);
    return true;
}

} // namespace Corvane
