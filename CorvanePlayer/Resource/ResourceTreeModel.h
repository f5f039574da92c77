#pragma once

#include "Resource/BaseTreeModel.h"

#include "SignatureVerifier/SignatureVerifyEvent.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Corvane {
class SignatureVerifier;
}

namespace Corvane::Player {

class TreeItemModel;

// The media files of one folder under the single row "Local Files": one
// row per file directly in the folder whose name matches the media filters,
// keyed by the file's URL text. Exports (.kvx) are checked on request with
// the signature verifier; each row's status follows its check.
class ResourceTreeModel : public BaseTreeModel
{
    Q_OBJECT

public:
    static constexpr int kItemRole = Qt::UserRole + 1; // "display"

    explicit ResourceTreeModel(QObject* parent = nullptr);
    ~ResourceTreeModel() override;

    // Replaces the verifier (the constructor takes the main view model's);
    // null stops checks from being queued.
    void setSignatureVerifier(SignatureVerifier* verifier);

    void initializeTree(QString folder);

    // The "Local Files" node and a file's node (null when not listed).
    TreeItemModel* localFileRoot() const { return m_localFileRoot; }
    TreeItemModel* findItem(const QString& fileUrl) const { return m_treeItemModelMap.value(fileUrl, nullptr); }
    int fileCount() const;

    // The name filters of the listed media files.
    static QStringList mediaFileFilters();

public slots:
    void openLocalDirPath(QString dirPath);
    void reloadFileItems(QString filePath);
    QString getFirstMediaFileUrl();
    void verifySignature(QStringList dizList);
    void Event_UpdateLocalFileIcon(Corvane::SignatureVerifyEventPtr event);

signals:
    void invalidate();
    void expandRoot();
    void expandSelectedIndex();
    void verifyFinished(QString fileUuid, int verifyResult);

private:
    void initializeRootItems();
    QStringList GetLocalFiles(const QString& folder);
    void AddLocalFileItem(const QString& fileUrl);

    TreeItemModel* m_localFileRoot = nullptr;
    QMap<QString, TreeItemModel*> m_treeItemModelMap;
    QString m_firstMediaFileUrl;
    QPointer<SignatureVerifier> m_verifier;
};

} // namespace Corvane::Player
