import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// End-user agreement: shown until the agreement is accepted and the usage
// statistics question answered. Reads mainViewModel.
Rectangle {
    id: root
    objectName: "licenseAgreementView"
    color: "#1e2228"
    implicitWidth: 800
    implicitHeight: 600

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 640)
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: qsTranslate("CorvaneLinguist", "End-user license agreement")
            color: "#ffffff"
            font.pixelSize: 22
            font.bold: true
        }

        // Why the agreement shows again: the settings file was damaged.
        Label {
            textFormat: Text.PlainText
            objectName: "settingsDamagedNotice"
            Layout.fillWidth: true
            visible: text.length > 0
            text: mainViewModel ? mainViewModel.settingsNotice : ""
            color: "#ffb454"
            wrapMode: Text.WordWrap
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 260
            clip: true
            background: Rectangle { color: "#2a2f37"; border.color: "#3d444f" }

            TextArea {
                objectName: "agreementText"
                readOnly: true
                wrapMode: Text.WordWrap
                color: "#d8dde4"
                text: qsTranslate("CorvaneLinguist",
                    "Corvane Viewer lets you watch, search and export video of the cameras and recorders "
                    + "you are entitled to use. You are responsible for using it in accordance with the law "
                    + "that applies to video surveillance where you operate it, including the rights of the "
                    + "people recorded.\n\nThe software is provided as is, without warranty of any kind. "
                    + "If you take part in the improvement programme, the program sends anonymous usage "
                    + "counts (how often it starts, how many layouts and channels are opened, response times) "
                    + "together with a random machine identifier. No video, image, name or password is sent.")
            }
        }

        CheckBox {
            id: agreeAll
            objectName: "agreeAllCheckBox"
            text: qsTranslate("CorvaneLinguist", "I agree to all")
            checked: agreeLicense.checked && agreeCollecting.checked
            // Read once: ticking the first box re-evaluates this box's binding.
            onToggled: { const on = checked; agreeLicense.checked = on; agreeCollecting.checked = on }
            contentItem: Text { textFormat: Text.PlainText; text: agreeAll.text; color: "#ffffff"; leftPadding: agreeAll.indicator.width + 6; verticalAlignment: Text.AlignVCenter }
        }
        CheckBox {
            id: agreeLicense
            objectName: "agreeLicenseCheckBox"
            text: qsTranslate("CorvaneLinguist", "I agree to the end-user license agreement (required)")
            contentItem: Text { textFormat: Text.PlainText; text: agreeLicense.text; color: "#ffffff"; leftPadding: agreeLicense.indicator.width + 6; verticalAlignment: Text.AlignVCenter }
        }
        CheckBox {
            id: agreeCollecting
            objectName: "agreeCollectingCheckBox"
            text: qsTranslate("CorvaneLinguist", "Take part in the improvement programme (optional)")
            contentItem: Text { textFormat: Text.PlainText; text: agreeCollecting.text; color: "#ffffff"; leftPadding: agreeCollecting.indicator.width + 6; verticalAlignment: Text.AlignVCenter }
        }

        Button {
            objectName: "agreementOkButton"
            Layout.alignment: Qt.AlignRight
            text: qsTranslate("CorvaneLinguist", "OK")
            enabled: agreeLicense.checked
            onClicked: {
                mainViewModel.setCollectingAgreed(agreeCollecting.checked)
                mainViewModel.setLicenseAgreed()
            }
        }
    }
}
