#pragma once

// One step of a sequence being edited: which layout of the editor's layout
// list it shows and for how many seconds.
class SequenceListItem
{
public:
    static constexpr int DefaultInterval = 5;

    SequenceListItem() = default;
    SequenceListItem(int selectedLayout, int interval);

    int selectedLayout() const { return m_selectedLayout; }
    void setSelectedLayout(int index) { m_selectedLayout = index; }
    int interval() const { return m_interval; }
    void setInterval(int seconds) { m_interval = seconds; }

private:
    int m_selectedLayout = 0;
    int m_interval = DefaultInterval;
};
