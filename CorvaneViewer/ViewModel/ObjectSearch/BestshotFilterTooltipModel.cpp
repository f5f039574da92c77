#include "BestshotFilterTooltipModel.h"

#include "Log.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

using Corvane::Device::AiClassType;
using Corvane::Device::MetaFilter;

namespace {

// The options a pop-up of each object type announces, as [first, last]
// ranges of option numbers; the face skips the hat (28, 29), which no
// view shows.
struct OptionRange
{
    int first;
    int last;
};
const OptionRange kPersonOptions[] = {{0, 21}};
const OptionRange kFaceOptions[] = {{22, 27}, {30, 33}};
const OptionRange kVehicleOptions[] = {{34, 47}};

} // namespace

BestshotFilterTooltipModel::BestshotFilterTooltipModel()
    : BaseFilterModel(nullptr)
{
}

BestshotFilterTooltipModel::~BestshotFilterTooltipModel() = default;

void BestshotFilterTooltipModel::setObjectType(int objectType)
{
    m_objectType = objectType;
    emit objectTypeChanged(objectType);
}

void BestshotFilterTooltipModel::setFilterVisible(QMetaAttribute* metaAttr)
{
    CLOG_DEBUG(Corvane::LogTag::None, "BestshotFilterTooltipModel::setFilterVisible() {}",
               static_cast<const void*>(metaAttr));
    if (!metaAttr || !metaAttr->metaAttribute) {
        CLOG_DEBUG(Corvane::LogTag::None, "BestshotFilterTooltipModel::setFilterVisible() nullptr");
        return;
    }
    const Corvane::Device::MetaAttribute& result = *metaAttr->metaAttribute;
    clearAllObjectOptionButtons();
    setObjectType(result.attributeType);

    // The rule is applied on a model nobody listens to, so that only the
    // flags of the result's own type are announced, each once, in order.
    BaseFilterModel shown;
    shown.showOptionButtonsOf(result);
    auto announce = [&](const auto& ranges) {
        for (const OptionRange& range : ranges)
            for (int option = range.first; option <= range.last; ++option)
                setOptionVisible(option, shown.isOptionVisible(option));
    };
    switch (result.attributeType) {
    case static_cast<int>(AiClassType::Person):
        announce(kPersonOptions);
        break;
    case static_cast<int>(AiClassType::Face):
        announce(kFaceOptions);
        break;
    case static_cast<int>(AiClassType::Vehicle):
        announce(kVehicleOptions);
        break;
    default: // licence plates and unknown types offer no buttons
        break;
    }
}

void BestshotFilterTooltipModel::setFilterChecked(MetaFilter& metaFilter)
{
    checkOptionsOf(metaFilter);
}

void BestshotFilterTooltipModel::applyFilter()
{
    CLOG_DEBUG(Corvane::LogTag::None, "BestshotFilterTooltipModel::applyFilter()");
    MetaFilter filter = checkedOptionsFilter();
    emit filterChanged(filter);
}
