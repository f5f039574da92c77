/*
 * Turns a finished result list into the set of option buttons the pane offers, and relays the
 * pane's search and tick changes to its owner as signals. An evaluation hides the option area,
 * resets the buttons, publishes the new flags and shows the area again. Just the address of the
 * list is kept, so the owner has to keep the list alive for as long as evaluatedResults() is used.
 */
#include "ObjectSearchFilterViewModel.h"

#include "Log.h"

using Corvane::Device::MetaAttribute;
using Corvane::Device::MetaFilter;

ObjectSearchFilterViewModel::ObjectSearchFilterViewModel(QObject* parent)
    : BaseFilterModel(parent)
{
}

ObjectSearchFilterViewModel::~ObjectSearchFilterViewModel() = default;

void ObjectSearchFilterViewModel::setIsObjectOptionFlickableVisible(bool isObjectOptionFlickableVisible)
{
    m_isObjectOptionFlickableVisible = isObjectOptionFlickableVisible;
    emit isObjectOptionFlickableVisibleChanged(isObjectOptionFlickableVisible);
}

void ObjectSearchFilterViewModel::setVisibleObjectOptionButtonsByResult(const std::vector<MetaAttribute>* results)
{
    CLOG_DEBUG(Corvane::LogTag::None, "setVisibleObjectOptionButtonsByResult() begin");
    setIsObjectOptionFlickableVisible(false);
    clearAllObjectOptionButtons();
    m_results = results;

    // The union of what every result shows is gathered on a model nobody
    // listens to, so that the pane announces each flag once, in option
    // order, however many results there are.
    BaseFilterModel shown;
    if (results)
        for (const MetaAttribute& result : *results)
            shown.showOptionButtonsOf(result);
    // Runs over the full option range, so a value that no result has is set to false here too.
    for (int option = 0; option < OptionCount; ++option)
        setOptionVisible(option, shown.isOptionVisible(option));

    setIsObjectOptionFlickableVisible(true);
}

void ObjectSearchFilterViewModel::search(QDateTime from, QDateTime to, QStringList channels, int classType,
                                         bool allDevice)
{
    emit searchRequest(from, to, channels, classType, allDevice);
}

void ObjectSearchFilterViewModel::setMetaAttribute()
{
    CLOG_DEBUG(Corvane::LogTag::None, "ObjectSearchFilterViewModel::setMetaAttribute()");
    emit filterChanged();
}

void ObjectSearchFilterViewModel::updateFilterChecked(MetaFilter& metaFilter)
{
    // Without this step a value ticked earlier but absent from the filter would stay ticked.
    clearAllObjectOptionChecked();
    checkOptionsOf(metaFilter);
}
