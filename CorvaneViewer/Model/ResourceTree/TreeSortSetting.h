#pragma once

#include <QObject>
#include <QPointer>

namespace Corvane {
class QLocalSettings;
}

// The process-wide "sort by channel number" switch of the trees. Every tree
// proxy reads it while sorting and re-sorts when it changes; the switch
// writes through to the bound local settings ("SortByChannelNumber"), which
// also give its value at binding.
class TreeSortSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sortByChannelNumber READ sortByChannelNumber WRITE setSortByChannelNumber NOTIFY
                   useSortFilterChanged)

public:
    // Made on first use, kept until exit; GUI thread only.
    static TreeSortSetting* instance();

    void bindSettings(Corvane::QLocalSettings* settings);
    bool sortByChannelNumber() const { return m_sortByChannelNumber; }
    // On change only.
    void setSortByChannelNumber(bool on);

signals:
    void useSortFilterChanged();

private:
    TreeSortSetting() = default;

    QPointer<Corvane::QLocalSettings> m_settings;
    bool m_sortByChannelNumber = false;
};
