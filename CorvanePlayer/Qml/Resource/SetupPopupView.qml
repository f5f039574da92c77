import QtQuick 2.15
import QtQuick.Controls 2.15
import CorvanePlayer 1.0

// The player's setup: language, hardware decoding, version and the
// open-source licence text.
Popup {
    id: setup
    width: 530
    height: 422
    modal: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    background: Rectangle { color: "#232323"; border.color: "#5c5c5c" }

    // The 24 language names in the order of the Language enumeration; the
    // two English entries are built from the translated word.
    function languageNames() {
        var names = []
        for (var i = 0; i < 24; ++i) {
            var name = languageManager.getLanguageString(i)
            if (name === "English-USA")
                name = CorvaneLinguist.english + "-USA"
            else if (name === "English-UK")
                name = CorvaneLinguist.english + "-UK"
            names.push(name)
        }
        return names
    }

    Text {
        textFormat: Text.PlainText
        id: title
        anchors { left: parent.left; top: parent.top; margins: 12 }
        text: CorvaneLinguist.setup
        color: "#ffffff"
        font.pixelSize: 16
        font.bold: true
    }

    Grid {
        anchors { left: parent.left; top: title.bottom; leftMargin: 24; topMargin: 28 }
        columns: 2
        rowSpacing: 22
        columnSpacing: 24
        verticalItemAlignment: Grid.AlignVCenter

        Text { textFormat: Text.PlainText; text: CorvaneLinguist.language; color: "#d0d0d0"; font.pixelSize: 13 }
        ComboBox {
            objectName: "setupLanguageCombo"
            width: 260
            model: setup.languageNames()
            currentIndex: languageManager.language
            onActivated: languageManager.language = index
        }

        Text {
            textFormat: Text.PlainText
            text: CorvaneLinguist.useHardwareDecoding
            color: "#d0d0d0"
            font.pixelSize: 13
            visible: hwCheck.visible
        }
        CheckBox {
            id: hwCheck
            objectName: "setupHardwareDecodingCheck"
            visible: decoderManager.supportsHardwareDecoding()
            checked: false
            onToggled: mainViewModel.setUseHwDecoding(checked)
        }

        Text { textFormat: Text.PlainText; text: CorvaneLinguist.version; color: "#d0d0d0"; font.pixelSize: 13 }
        Text {
            textFormat: Text.PlainText
            objectName: "setupVersionText"
            text: "v" + Qt.application.version + ", " + mainViewModel.buildDate
            color: "#ffffff"
            font.pixelSize: 13
        }

        Text { textFormat: Text.PlainText; text: CorvaneLinguist.opensourceLicense; color: "#d0d0d0"; font.pixelSize: 13 }
        Text {
            objectName: "setupLicenseLink"
            text: "<a href=\"view\">" + CorvaneLinguist.view + "</a>"
            linkColor: "#5aa9f0"
            font.pixelSize: 13
            onLinkActivated: mainViewModel.openSourceLicense()
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: mainViewModel.openSourceLicense()
            }
        }
    }

    Button {
        objectName: "setupCloseButton"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        width: 100
        height: 36
        text: CorvaneLinguist.close
        onClicked: setup.close()
    }
}
