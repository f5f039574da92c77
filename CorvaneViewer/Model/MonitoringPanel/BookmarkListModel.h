#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QVariant>

#include <vector>

class BookmarkItemModel;

// The bookmarks of the bookmark panel, one owned BookmarkItemModel per
// row, each bookmark id listed once: adding a listed id replaces its row in
// place. The id map always names exactly the rows' objects.
class BookmarkListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        BookmarkIdRole = Qt::UserRole + 1,
        BookmarkNameRole,
        SourceIdRole,
        CameraNameRole,
        DescriptionRole,
        DisplayTimeRole,
        UtcStartTimeRole,
        UtcEndTimeRole,
        ImageRole,
        ImageWidthRole,
        ImageHeightRole,
    };

    explicit BookmarkListModel(QObject* parent = nullptr);
    ~BookmarkListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_items.size(); }

    // Rows of the given camera take the new name (channels were saved).
    void updateCameraName(const QString& sourceId, const QString& cameraName);

public slots:
    // Each takes the bookmark over. A bookmark whose id is listed already
    // takes the place of the listed one (keeping its thumbnail unless it
    // brings its own), so a bookmark read from the cache and then
    // announced by its event is shown once.
    void insertFirst(BookmarkItemModel* model);
    void append(BookmarkItemModel* model);
    void remove(const QString& bookmarkId);
    void removeAt(int position);
    void removeAll();
    bool contains(const QString& bookmarkId) const;
    // Null for an id the list does not hold; the list keeps the object.
    BookmarkItemModel* getItem(const QString& bookmarkId) const;
    void updateName(const QString& bookmarkId, const QString& bookmarkName);
    // The thumbnail as the device sent it: JPEG bytes. Bytes that are no
    // JPEG picture, or whose header claims an absurd size, give an empty
    // image of size 0 x 0.
    void updateImage(const QString& bookmarkId, const std::vector<unsigned char>& image);

signals:
    void countChanged();
    // Emitted by the panel's view model for a newly added bookmark, so that
    // the view selects it; the list itself never emits it.
    void selectedBookmarkChanged(QString bookmarkId);

private:
    // Inserts at `row`, or replaces the listed bookmark of the same id.
    void add(int row, BookmarkItemModel* model);
    int rowOf(const BookmarkItemModel* model) const { return m_items.indexOf(const_cast<BookmarkItemModel*>(model)); }

    QList<BookmarkItemModel*> m_items;
    QMap<QString, BookmarkItemModel*> m_byId;
};
