import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import Corvane.MediaController 1.0

// The "Export video" dialog: a range of at most 24 hours of the focused
// channel (single) or of the checked channels of the wall (multi), written
// as MKV or as KVX with an optional password and digital signature. Channel
// names are shown as plain text and become file names only through the
// model's cleaning.
Rectangle {
    id: root
    objectName: "exportVideoPopupView"
    width: 792
    height: 695
    visible: false
    color: "#262626"
    border.color: "#4a4a4a"

    // Set by the owner: the focused tile's player and media name, the
    // local settings' folder and format, the export password rule (an
    // object with exportPasswordTest(text)) and the overlapped ids of the
    // selected range.
    property var mediaPlayer: null
    property string mediaName: ""
    property string localRecordingPath: ""
    property int localRecordingFormat: 0
    property var passwordChecker: null
    property var overlappedIdList: []

    property bool multiMode: false
    property bool multiOnly: false
    property string message: ""
    readonly property string extension: kvxButton.checked ? "kvx" : "mkv"
    readonly property int dayMs: 86400000
    readonly property alias exportModel: exportVideoModel

    // The dialog closed after handing the jobs over.
    signal exportStarted()

    ExportVideoModel {
        id: exportVideoModel
        objectName: "exportVideoModel"
        // The editors show the model's ends, also after the other end moved.
        onFromDateTimeChanged: fromField.text = Qt.formatDateTime(fromDateTime, "yyyy-MM-dd hh:mm:ss")
        onToDateTimeChanged: toField.text = Qt.formatDateTime(toDateTime, "yyyy-MM-dd hh:mm:ss")
    }

    function defaultName() {
        return multiMode ? "MultiChannelExport" : exportVideoModel.getAvailableFileName(mediaName)
    }

    // Opens for [from, to] (cut to 24 hours). A non-empty channel list (keys
    // "<device>_<channel>_<track>") allows the multi mode only; otherwise the
    // given players of the wall's camera tiles are offered.
    function openFor(from, to, channelList, players) {
        if (to - from > dayMs)
            to = from + dayMs
        exportVideoModel.fromDateTime = new Date(from)
        exportVideoModel.toDateTime = new Date(to)
        multiOnly = channelList && channelList.length > 0
        if (multiOnly)
            exportVideoModel.setMultiChannelList(channelList)
        else
            exportVideoModel.setMultiChannelPlayerList(players ? players : [])
        multiMode = multiOnly
        exportVideoModel.usePassword = false
        exportVideoModel.password = ""
        passwordBox.checked = false
        passwordField.text = ""
        confirmField.text = ""
        kvxButton.checked = localRecordingFormat !== 0
        mkvButton.checked = localRecordingFormat === 0
        nameField.text = defaultName()
        channelChecks.model = exportVideoModel.getMultiChannelCount()
        message = ""
        visible = true
    }

    function close() {
        visible = false
        exportVideoModel.setMultiChannelList([])
        channelChecks.model = 0
    }

    function checkList() {
        var list = []
        for (var i = 0; i < channelChecks.count; ++i)
            list.push(channelChecks.itemAt(i).checked)
        return list
    }

    // Editing one end keeps the range ordered and within 24 hours.
    function setFrom(time) {
        var to = exportVideoModel.toDateTime.getTime()
        exportVideoModel.fromDateTime = new Date(time)
        if (to <= time)
            exportVideoModel.toDateTime = new Date(time + 1000)
        else if (to - time > dayMs)
            exportVideoModel.toDateTime = new Date(time + dayMs)
    }
    function setTo(time) {
        var from = exportVideoModel.fromDateTime.getTime()
        exportVideoModel.toDateTime = new Date(time)
        if (time <= from)
            exportVideoModel.fromDateTime = new Date(time - 1000)
        else if (time - from > dayMs)
            exportVideoModel.fromDateTime = new Date(time - dayMs)
    }

    function accept() {
        message = ""
        if (nameField.text.length === 0) {
            message = multiMode ? "Please enter the folder name." : "Please enter the file name."
            return
        }
        if (passwordBox.checked) {
            if (passwordField.text !== confirmField.text) {
                message = "Passwords didn't matched."
                return
            }
            if (!passwordChecker || !passwordChecker.exportPasswordTest(passwordField.text)) {
                message = "The password must be at least 8 characters long and consist of a combination of alphanumeric characters."
                return
            }
            exportVideoModel.usePassword = true
            exportVideoModel.password = passwordField.text
        } else {
            exportVideoModel.usePassword = false
            exportVideoModel.password = ""
        }
        if (multiMode) {
            var checks = checkList()
            var first = checks.indexOf(true)
            if (first < 0) {
                close()
                return
            }
            exportVideoModel.fileName = exportVideoModel.getChannelName(first) + "." + extension
            exportVideoModel.folderName = nameField.text
        } else {
            var name = nameField.text === defaultName() ? mediaName : nameField.text
            exportVideoModel.fileName = name + "." + extension
        }
        if (pathChoice.currentIndex === 0) {
            exportVideoModel.filePath = localRecordingPath
            checkSpaceAndStart()
        } else {
            folderDialog.folder = exportVideoModel.getExportPathUrl(localRecordingPath)
            folderDialog.open()
        }
    }

    function checkSpaceAndStart() {
        // The folder is made when it is missing; one that cannot be written
        // is named with the reason.
        var problem = exportVideoModel.prepareExportFolder()
        if (problem !== "") {
            message = qsTranslate("CorvaneLinguist", "The export folder cannot be written:") + " " + problem
            return
        }
        var free = exportVideoModel.getMbytesAvailable()
        if (free === -1) {
            message = "Record disk error."
            return
        }
        if (free < 50) {
            message = "The recording cannot proceed due to a lack of free space. Please free up space."
            return
        }
        if (free < 2048) {
            spaceQuestion.visible = true
            return
        }
        start()
    }

    function start() {
        spaceQuestion.visible = false
        if (multiMode)
            exportVideoModel.startMultichannelExport(checkList())
        else if (mediaPlayer)
            exportVideoModel.startSingleChannelExport(mediaPlayer, overlappedIdList)
        close()
        exportStarted()
    }

    // The chosen folder is the dialog's selection (fileUrl); "folder" is
    // where the dialog was looking when it closed. With several selected (a
    // row picked, then a path typed) the last one; with none (the folder it
    // shows was chosen) that folder.
    FileDialog {
        id: folderDialog
        objectName: "exportFolderDialog"
        selectFolder: true
        // Room for the folder tree and its list (the built-in dialog would
        // otherwise open at 300 x 255).
        width: 760
        height: 520
        onAccepted: {
            var chosen = folderDialog.fileUrl.toString().length > 0 ? folderDialog.fileUrl
                       : folderDialog.fileUrls.length > 0 ? folderDialog.fileUrls[folderDialog.fileUrls.length - 1]
                       : folderDialog.folder
            exportVideoModel.filePath = decodeURIComponent(chosen.toString().replace(/^file:\/\//, ""))
            root.checkSpaceAndStart()
        }
    }

    Column {
        x: 24
        y: 20
        width: root.width - 48
        spacing: 12

        Text {
            textFormat: Text.PlainText
            color: "#ffffff"
            font.pixelSize: 16
            font.bold: true
            text: "Export video"
        }
        Row {
            spacing: 8
            Button {
                objectName: "exportSingleMode"
                text: "Single"
                checkable: true
                checked: !root.multiMode
                enabled: !root.multiOnly
                onClicked: {
                    root.multiMode = false
                    nameField.text = root.defaultName()
                }
            }
            Button {
                objectName: "exportMultiMode"
                text: "Multi"
                checkable: true
                checked: root.multiMode
                onClicked: {
                    root.multiMode = true
                    nameField.text = root.defaultName()
                }
            }
        }
        Row {
            spacing: 12
            TextField {
                id: fromField
                objectName: "exportFrom"
                width: 220
                onEditingFinished: {
                    var time = Date.fromLocaleString(Qt.locale(), text, "yyyy-MM-dd hh:mm:ss")
                    if (!isNaN(time.getTime()))
                        root.setFrom(time.getTime())
                }
            }
            Text { textFormat: Text.PlainText; color: "#ffffff"; text: "~"; anchors.verticalCenter: parent.verticalCenter }
            TextField {
                id: toField
                objectName: "exportTo"
                width: 220
                onEditingFinished: {
                    var time = Date.fromLocaleString(Qt.locale(), text, "yyyy-MM-dd hh:mm:ss")
                    if (!isNaN(time.getTime()))
                        root.setTo(time.getTime())
                }
            }
            CheckBox {
                objectName: "exportHighResolution"
                text: "High resolution"
                palette.windowText: "#ffffff"
                checked: exportVideoModel.enableHighResolution
                onToggled: exportVideoModel.enableHighResolution = checked
            }
        }
        Text {
            textFormat: Text.PlainText
            color: "#c0c0c0"
            text: root.multiMode ? "Folder naming" : "File naming"
        }
        TextField {
            id: nameField
            objectName: "exportName"
            width: 400
            validator: RegularExpressionValidator { regularExpression: /^([^.\\\/:*?"<>|][^\\\/:*?"<>|]*)?$/ }
        }
        Row {
            spacing: 12
            // The chosen format stands out: a filled blue mark and bold text.
            RadioButton {
                id: mkvButton
                objectName: "exportFormatMkv"
                text: "MKV"
                palette.windowText: "#ffffff"
                palette.text: "#2f80ed"
                font.bold: checked
                checked: true
            }
            RadioButton {
                id: kvxButton
                objectName: "exportFormatKvx"
                text: "KVX"
                palette.windowText: "#ffffff"
                palette.text: "#2f80ed"
                font.bold: checked
            }
            CheckBox {
                objectName: "exportDigitalSignature"
                text: "Digital signature"
                palette.windowText: "#ffffff"
                enabled: kvxButton.checked
                checked: kvxButton.checked && exportVideoModel.enableDigitalSignature
                onToggled: exportVideoModel.enableDigitalSignature = checked
            }
            CheckBox {
                id: passwordBox
                objectName: "exportUsePassword"
                text: "Use password"
                palette.windowText: "#ffffff"
                enabled: kvxButton.checked
            }
        }
        Row {
            spacing: 12
            TextField {
                id: passwordField
                objectName: "exportPassword"
                width: 240
                maximumLength: 32
                echoMode: TextInput.Password
                enabled: passwordBox.checked && kvxButton.checked
            }
            TextField {
                id: confirmField
                objectName: "exportPasswordConfirm"
                width: 240
                maximumLength: 32
                echoMode: TextInput.Password
                enabled: passwordBox.checked && kvxButton.checked
            }
        }
        Row {
            spacing: 12
            ComboBox {
                id: pathChoice
                objectName: "exportPathChoice"
                width: 300
                model: ["Media file folder", "Choose folder later"]
            }
            // Where the files go.
            Text {
                objectName: "exportFolderPath"
                anchors.verticalCenter: parent.verticalCenter
                width: root.width - 48 - pathChoice.width - 12
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
                color: "#c0c0c0"
                text: pathChoice.currentIndex === 0
                      ? (root.localRecordingPath !== "" ? root.localRecordingPath
                                                        : qsTranslate("CorvaneLinguist", "No media file folder is set."))
                      : qsTranslate("CorvaneLinguist", "The folder is chosen after OK.")
            }
        }
        Flickable {
            objectName: "exportChannelList"
            width: parent.width
            height: 160
            clip: true
            visible: root.multiMode
            contentHeight: channelColumn.height
            Column {
                id: channelColumn
                Repeater {
                    id: channelChecks
                    model: 0
                    delegate: CheckBox {
                        id: channelCheck
                        objectName: "exportChannel_" + index
                        checked: true
                        text: exportVideoModel.getChannelName(index)
                        // Device names shown as plain text, never as markup.
                        contentItem: Text {
                            leftPadding: channelCheck.indicator.width + channelCheck.spacing
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            color: "#ffffff"
                            text: channelCheck.text
                        }
                    }
                }
            }
        }
        Text {
            objectName: "exportMessage"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: "#ff6060"
            text: root.message
        }
    }

    Rectangle {
        id: spaceQuestion
        objectName: "exportSpaceQuestion"
        anchors.centerIn: parent
        width: 449
        height: 180
        visible: false
        color: "#333333"
        border.color: "#5a5a5a"
        Text {
            textFormat: Text.PlainText
            x: 20
            y: 24
            width: parent.width - 40
            wrapMode: Text.WordWrap
            color: "#ffffff"
            text: "There is not enough storage space. Do you wish to continue?"
        }
        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            spacing: 8
            Button { objectName: "exportSpaceContinue"; text: "OK"; onClicked: root.start() }
            Button { objectName: "exportSpaceStop"; text: "Cancel"; onClicked: spaceQuestion.visible = false }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 8
        Button { objectName: "exportOk"; text: "OK"; onClicked: root.accept() }
        Button { objectName: "exportCancel"; text: "Cancel"; onClicked: root.close() }
    }
}
