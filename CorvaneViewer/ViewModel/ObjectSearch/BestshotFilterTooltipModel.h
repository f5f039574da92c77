#pragma once

#include "BaseFilterModel.h"

#include <QMetaAttribute.h>
#include <Records/MetaFilter.h>

#include <QObject>

// The attribute pop-up of one best-shot tile: offers the buttons of that one
// result's values, starts from the pane's ticked values and, on Apply, hands
// every ticked value as one filter to the tiles, the flagged tiles, the
// table and the pane (the owner connects them, in that order).
//
// GUI thread only.
class BestshotFilterTooltipModel : public BaseFilterModel
{
    Q_OBJECT
    Q_PROPERTY(int objectType READ objectType WRITE setObjectType NOTIFY objectTypeChanged)

public:
    BestshotFilterTooltipModel();
    ~BestshotFilterTooltipModel() override;

    int objectType() const { return m_objectType; }
    // Emits also when the value is unchanged.
    void setObjectType(int objectType);

signals:
    void objectTypeChanged(int objectType);
    void filterChanged(Corvane::Device::MetaFilter& metaFilter);

public slots:
    // Unticks and hides everything, then shows the buttons of the result's
    // values and announces the visible flags of its object type. A null
    // wrapper, or one without a record, changes nothing.
    void setFilterVisible(QMetaAttribute* metaAttr);
    // Ticks the filter's values, of any object type; clears nothing.
    void setFilterChecked(Corvane::Device::MetaFilter& metaFilter);
    // Emits filterChanged with every ticked value; no plate text.
    void applyFilter();

private:
    int m_objectType = 0;
};
