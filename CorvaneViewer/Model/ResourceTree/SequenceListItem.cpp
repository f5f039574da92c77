#include "SequenceListItem.h"

SequenceListItem::SequenceListItem(int selectedLayout, int interval)
    : m_selectedLayout(selectedLayout)
    , m_interval(interval)
{
}
