import QtQuick 2.15

// The audit log page of the setup window.
Rectangle {
    id: page
    objectName: "auditLogView"
    color: "#1a1c20"

    function search() { result.search(titleBar.fromDate(), titleBar.toDate()) }

    onVisibleChanged: if (visible) { titleBar.reset(); search() }
    Component.onCompleted: if (visible) { titleBar.reset(); search() }

    LogTitleAndSearchView {
        id: titleBar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        Component.onCompleted: changeTitle(qsTranslate("CorvaneLinguist", "Audit log"))
        onSearchButonClicked: page.search()
    }
    AuditLogResultView {
        id: result
        anchors { top: titleBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
    }
}
