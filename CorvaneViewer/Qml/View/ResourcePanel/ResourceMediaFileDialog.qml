import QtQuick 2.15
import Qt.labs.platform 1.1

// The platform's file dialog of the local-file menu (loaded on first use, so
// a panel that never opens it does not need the platform dialogs).
FileDialog {
    property var treeModel: null
    title: qsTranslate("CorvaneLinguist", "openMediaFiles")
    folder: StandardPaths.writableLocation(StandardPaths.HomeLocation)
    nameFilters: ["Video files(*.mkv *.mp4 *.avi *.kvx *.qel)", "Image files(*.png *.jpg)"]
    onAccepted: if (treeModel) treeModel.addLocalFile(file.toString())
}
