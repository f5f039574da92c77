import QtQuick 2.15
import Qt.labs.platform 1.1

// The platform's file dialog for "Open Media Files" (loaded on first use,
// so grids that never open it do not need the platform dialogs).
FileDialog {
    property var grid: null
    title: qsTranslate("CorvaneLinguist", "Open Media Files")
    fileMode: grid && grid.isMaskingMode ? FileDialog.OpenFile : FileDialog.OpenFiles
    nameFilters: grid ? grid.mediaFileFilters() : []
    onAccepted: if (grid) grid.addNewLocalFiles(files, false, 0, 0)
}
