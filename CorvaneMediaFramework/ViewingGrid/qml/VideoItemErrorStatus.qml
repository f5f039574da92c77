import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvaneMediaFramework 1.0

// In place of the picture while the player cannot show video: a busy
// indicator while loading, otherwise a symbol and a short text, and the
// password entry of protected export files.
Item {
    id: errorStatus
    objectName: "errorStatus"

    property int status: CorvaneMediaPlayer.NoMedia
    property bool playback: false
    property bool partnerEdition: false
    readonly property string text: tileStatus.errorText(status, playback)
    readonly property bool passwordEntryShown: tileStatus.passwordEntryVisible(status, height)

    signal passwordEntered(string password)

    visible: tileStatus.errorOverlayVisible(status)

    VideoTileStatus { id: tileStatus }

    // The busy indicator shows once loading has lasted a moment. A file
    // whose first picture comes at once never draws it: its animation
    // repaints the window as fast as it can and, with software rendering,
    // takes the processor from the decoding of that first picture.
    readonly property bool loading: tileStatus.busyVisible(status)
    property bool loadingLasted: false
    property int busyDelayMs: 400
    onLoadingChanged: if (!loading) loadingLasted = false
    Timer {
        objectName: "loadingIndicatorDelay"
        interval: errorStatus.busyDelayMs
        running: errorStatus.loading && !errorStatus.loadingLasted
        onTriggered: errorStatus.loadingLasted = true
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        width: Math.min(72, errorStatus.width / 8)
        height: width
        running: visible
        visible: errorStatus.loading && errorStatus.loadingLasted
    }

    Rectangle {
        anchors.fill: parent
        color: "#b0000000"
        visible: tileStatus.errorSymbolVisible(errorStatus.status)
    }

    Column {
        anchors.centerIn: parent
        spacing: 4
        visible: tileStatus.errorSymbolVisible(errorStatus.status)
                 && !tileStatus.partnerVideoLoss(errorStatus.status, errorStatus.playback, errorStatus.partnerEdition)
        Rectangle {
            objectName: "errorSymbol"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(128, errorStatus.width / 5)
            height: width
            radius: width / 2
            color: "transparent"
            border.color: "#e0e0e0"
            border.width: Math.max(2, width / 16)
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "!"; color: "#e0e0e0"; font.pixelSize: parent.width / 2 }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "errorText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: errorStatus.width - 8
            horizontalAlignment: Text.AlignHCenter
            text: errorStatus.text
            color: "#e0e0e0"
            font.pixelSize: Math.max(6, Math.min(36, errorStatus.height / 15))
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 6
            elide: Text.ElideRight
            visible: errorStatus.width >= 80
        }
    }

    Row {
        objectName: "passwordEntry"
        anchors.centerIn: parent
        spacing: 4
        visible: errorStatus.passwordEntryShown
        TextField {
            id: passwordField
            objectName: "passwordField"
            width: Math.min(200, errorStatus.width - 80)
            echoMode: TextInput.Password
            maximumLength: 64
            placeholderText: qsTranslate("CorvaneLinguist", "Password")
            validator: RegularExpressionValidator { regularExpression: new RegExp(tileStatus.passwordPattern()) }
            onAccepted: errorStatus.submit()
        }
        Button {
            objectName: "passwordOk"
            text: qsTranslate("CorvaneLinguist", "OK")
            onClicked: errorStatus.submit()
        }
    }

    function submit() {
        var value = passwordField.text
        passwordField.text = ""
        passwordEntered(value)
    }
}
