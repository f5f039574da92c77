#pragma once

#include <Responses/DeviceSearchResponses.h>

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <vector>

class QCoreServiceManager;

// The receipt tiles' copy of the text search rows, and the conversions the
// tiles call (device name to id, shown time to seconds, seconds to text).
class TextItemViewModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TextItemViewModel(QObject* parent = nullptr);
    explicit TextItemViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~TextItemViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The id of the first device (in id order) named `deviceName`; empty
    // when none is.
    Q_INVOKABLE QString getDeviceID(QString deviceName) const;
    // The seconds of the first row whose shown time is `deviceTime`; 0 when
    // none is.
    Q_INVOKABLE qlonglong getServiceTime(QString deviceTime) const;
    Q_INVOKABLE QString convertTimestampToDatetime(qlonglong timestamp) const;

    void setTextItems(const std::vector<Corvane::Device::TextSearchResult>& items);
    const std::vector<Corvane::Device::TextSearchResult>& textItems() const { return m_textItems; }

    // A row's playTime (decimal seconds) as the user's date-time text.
    static qlonglong PlaySeconds(const std::string& playTime);
    static QString DateTimeText(qlonglong seconds);

private:
    QCoreServiceManager* m_bridge = nullptr;
    std::vector<Corvane::Device::TextSearchResult> m_textItems;
};
