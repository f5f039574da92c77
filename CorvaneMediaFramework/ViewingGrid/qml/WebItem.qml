import QtQuick 2.15
import QtQuick.Controls 2.15
import QtWebEngine 1.10
import CorvaneMediaFramework 1.0

// A web page on the grid. Credentials are answered from C++ (the password
// is not a QML property): only to the page's own server, over https or
// over http when allowPlainHttpAuth is set for this tile.
GridItemBase {
    id: webItem
    objectName: "webItem"

    property alias view: webView
    property alias allowPlainHttpAuth: authenticator.allowPlainHttp
    property alias authenticator: authenticator
    readonly property string title: itemModel.webPageName
    // The toolbar carries the page's name.
    showsOwnName: true

    WebPageAuthenticator {
        id: authenticator
        itemModel: webItem.itemModel
    }

    Connections {
        target: webItem.itemModel
        function onWebpageClear() {
            webView.profile.clearHttpCache()
            authenticator.reset()
        }
        function onWebPageAuthChanged() {
            webView.profile.clearHttpCache()
            authenticator.reset()
        }
    }

    Rectangle { anchors.fill: parent; color: "white" }

    WebEngineView {
        id: webView
        objectName: "webView"
        anchors.fill: parent
        anchors.topMargin: toolbar.height
        url: webItem.itemModel.webPageUrl
        onAuthenticationDialogRequested: authenticator.answer(request)
    }

    Row {
        id: toolbar
        height: 24
        spacing: 2
        ToolButton { objectName: "webBack"; text: "<"; height: 24; enabled: webView.canGoBack; onClicked: webView.goBack() }
        ToolButton { objectName: "webForward"; text: ">"; height: 24; enabled: webView.canGoForward; onClicked: webView.goForward() }
        ToolButton { objectName: "webReload"; text: "\u21bb"; height: 24; onClicked: webView.reload() }
        ToolButton { objectName: "webOpenExternal"; text: "\u2197"; height: 24; onClicked: Qt.openUrlExternally(webView.url) }
        ToolButton { objectName: "webZoomOut"; text: "-"; height: 24; onClicked: webItem.zoomBy(-0.1) }
        ToolButton { objectName: "webZoomIn"; text: "+"; height: 24; onClicked: webItem.zoomBy(0.1) }
        Text {
            objectName: "webTitle"
            text: webItem.title
            textFormat: Text.PlainText
            height: 24
            width: Math.max(0, webItem.width - x - 28)
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    function zoomBy(step) {
        var z = Math.round((webView.zoomFactor + step) * 10) / 10
        webView.zoomFactor = Math.max(0.3, Math.min(5.0, z))
    }

    function updateWebpageInfo() {
        itemModel.updateWebpageInfo()
    }

    function closeMedia() {
        webView.stop()
    }
}
