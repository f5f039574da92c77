import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtWebEngine 1.10
import Corvane.Setup 1.0

// The device's own web page. Nothing is cached or kept between visits; the
// device account is answered from C++, once per load and only to the
// device's server over https. A certificate the engine does not trust stops
// the load until the operator accepts that certificate.
Window {
    id: window
    objectName: "deviceWebPageWindow"
    width: 1024
    height: 750
    title: qsTranslate("CorvaneLinguist", "Web Viewer")

    property string deviceId
    property string url
    property string url2
    property bool supportWebSocket: false
    property var pendingCertificate: null
    property alias view: webView
    property alias authenticator: authenticator
    // "/uwa/" is missing on some recorders: one fallback to url2 per open.
    property bool fallbackToUrl2: false
    property string message

    function hasAccount(text) {
        var authority = text.replace(/^[a-zA-Z][a-zA-Z0-9+.-]*:\/\//, "").split(/[\/?#]/)[0]
        return authority.indexOf("@") >= 0
    }

    function load(target) {
        message = ""
        if (target === "" || hasAccount(target)) {
            message = qsTranslate("CorvaneLinguist", "Please check the URL.")
            return
        }
        authenticator.pageUrl = target
        webView.url = target
    }

    function openPage() {
        fallbackToUrl2 = supportWebSocket
        pendingCertificate = null
        show()
        raise()
        load(url)
    }

    function acceptCertificate() {
        message = ""
        if (pendingCertificate) {
            pendingCertificate.ignoreCertificateError()
            pendingCertificate = null
        }
    }

    function rejectCertificate() {
        if (pendingCertificate) {
            pendingCertificate.rejectCertificate()
            pendingCertificate = null
        }
    }

    onVisibleChanged: {
        if (!visible) {
            rejectCertificate()
            webView.url = "about:blank"
        }
    }

    DeviceWebPageAuthenticator {
        id: authenticator
        deviceId: window.deviceId
    }

    WebEngineProfile {
        id: privateProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.NoCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }

    WebEngineView {
        id: webView
        objectName: "deviceWebView"
        anchors.fill: parent
        anchors.topMargin: notice.visible ? notice.height : 0
        profile: privateProfile
        onAuthenticationDialogRequested: authenticator.answer(request)
        onCertificateError: {
            error.defer()
            window.pendingCertificate = error
            window.message = qsTranslate("CorvaneLinguist", "The device's certificate is not trusted: ")
                             + error.description + " (" + error.url + ")"
        }
        onLoadingChanged: {
            if (loadRequest.status === WebEngineView.LoadStartedStatus) {
                authenticator.newLoad()
            } else if (loadRequest.status === WebEngineView.LoadFailedStatus
                       && loadRequest.errorCode === 404 && window.fallbackToUrl2) {
                // The engine's network errors are negative: a positive code
                // is the HTTP status (its domain is not reported reliably).
                window.fallbackToUrl2 = false
                window.load(window.url2)
            }
        }
        onNewViewRequested: Qt.openUrlExternally(request.requestedUrl)
    }

    Rectangle {
        id: notice
        objectName: "deviceWebPageNotice"
        visible: window.message !== ""
        width: parent.width
        height: 44
        color: "#fff3cd"
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 10
            spacing: 10
            Label { textFormat: Text.PlainText; objectName: "deviceWebPageMessage"; text: window.message; color: "#5c4400"
                    width: window.width - (window.pendingCertificate ? 330 : 30); elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter }
            Button { objectName: "acceptCertificateButton"; visible: window.pendingCertificate !== null
                     text: qsTranslate("CorvaneLinguist", "Accept certificate")
                     onClicked: window.acceptCertificate() }
            Button { objectName: "rejectCertificateButton"; visible: window.pendingCertificate !== null
                     text: qsTranslate("CorvaneLinguist", "Cancel")
                     onClicked: window.rejectCertificate() }
        }
    }
}
