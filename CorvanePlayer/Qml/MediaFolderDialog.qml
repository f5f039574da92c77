import QtQuick 2.15
import QtQuick.Dialogs 1.3
import CorvanePlayer 1.0

// The dialog that picks the media folder, loaded by the monitoring view the
// first time it is needed.
FileDialog {
    id: mediaFolderDialog
    objectName: "mediaFolderDialog"
    title: CorvaneLinguist.mediaFileFolder
    selectFolder: true
    selectExisting: true
    folder: shortcuts.documents

    signal folderAccepted(url folderUrl)

    // The chosen folder is the selection; "folder" is only where the
    // dialog was looking, the parent when a folder's row was picked.
    onAccepted: folderAccepted(fileUrl.toString().length > 0 ? fileUrl
                               : (fileUrls.length > 0 ? fileUrls[fileUrls.length - 1] : folder))
}
