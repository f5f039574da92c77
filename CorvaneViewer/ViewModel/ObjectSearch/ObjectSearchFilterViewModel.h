#pragma once

#include "BaseFilterModel.h"

#include <Records/MetaFilter.h>
#include <Responses/DeviceSearchResponses.h>

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <vector>

// The AI object search's filter pane: passes the pane's search on to its
// owner (the object search view model), offers an option button for every
// attribute value that occurs in the owner's finished results, and tells
// the owner whenever the operator ticks, unticks, clears or types a plate.
// The owner builds the filter from the ticked flags; the best-shot pop-up
// writes its applied filter back through updateFilterChecked.
//
// GUI thread only.
class ObjectSearchFilterViewModel : public BaseFilterModel
{
    Q_OBJECT
    Q_PROPERTY(bool isObjectOptionFlickableVisible READ isObjectOptionFlickableVisible WRITE
                   setIsObjectOptionFlickableVisible NOTIFY isObjectOptionFlickableVisibleChanged)

public:
    explicit ObjectSearchFilterViewModel(QObject* parent = nullptr);
    ~ObjectSearchFilterViewModel() override;

    bool isObjectOptionFlickableVisible() const { return m_isObjectOptionFlickableVisible; }
    // Emits also when the value is unchanged.
    void setIsObjectOptionFlickableVisible(bool isObjectOptionFlickableVisible);

    // Hides the option area, unticks and hides every option, then shows the
    // buttons of the values that occur in `results` (the owner's list, not
    // owned; null counts as empty), announces all 48 visible flags in option
    // order and shows the option area again.
    void setVisibleObjectOptionButtonsByResult(const std::vector<Corvane::Device::MetaAttribute>* results);
    // The list last evaluated; null before the first evaluation.
    const std::vector<Corvane::Device::MetaAttribute>* evaluatedResults() const { return m_results; }

signals:
    void searchRequest(QDateTime from, QDateTime to, QStringList channels, int classType, bool allDevice);
    void filterChanged();
    void isObjectOptionFlickableVisibleChanged(bool isObjectOptionFlickableVisible);

public slots:
    void search(QDateTime from, QDateTime to, QStringList channels, int classType, bool allDevice);
    // Called by the view after every change of a ticked flag or of the plate
    // text.
    void setMetaAttribute();
    // Replaces the ticked flags by the filter's values; the visible flags
    // and the plate text stay, and filterChanged is not emitted.
    void updateFilterChecked(Corvane::Device::MetaFilter& metaFilter);

private:
    const std::vector<Corvane::Device::MetaAttribute>* m_results = nullptr;
    bool m_isObjectOptionFlickableVisible = false;
};
