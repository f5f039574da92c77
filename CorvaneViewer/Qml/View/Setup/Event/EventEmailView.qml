import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0

// The e-mail page: the SMTP account the event rules' e-mails go through,
// a test mail sent from here, and the delivery interval.
Rectangle {
    id: page
    objectName: "eventEmailView"
    color: "#1f2126"

    property alias emailModel: email
    property alias messageDialog: messageDialog
    readonly property bool partnerEdition: typeof versionManager !== "undefined" && versionManager
                                          ? versionManager.z4Support !== 0 : false

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    function load() {
        email.readEmail()
        serverField.text = email.serverAddress
        authBox.checked = email.authentication
        idField.text = email.authentication ? email.id : ""
        passwordField.text = email.authentication ? email.password : ""
        portField.text = email.port
        senderField.text = email.sender
        receiverField.text = email.receiver
        intervalBox.currentIndex = email.deliveryIntervalIndex(email.deliveryInterval)
    }

    // The test mail goes off the GUI thread: "testing…" until its result
    // replaces it. An address or port that is not one is refused first.
    function sendTest() {
        var failed = email.checkTest(serverField.text, portField.text)
        if (failed !== "") {
            messageDialog.show(tr(failed))
            return
        }
        if (!email.startTestEmail(serverField.text, portField.text, idField.text, passwordField.text,
                                  senderField.text, receiverField.text, "Test E-mail",
                                  "This is a test E-mail from Corvane Viewer.", authBox.checked))
            return
        testResult.text = tr("testing…")
        testResult.visible = true
    }

    function showTestResult(code) {
        testResult.text = testResultText(code)
        testResult.visible = true
    }

    // The result of a test mail; a failure says why on a second line.
    function testResultText(code) {
        var text = tr(code === -1 ? "Host connect fail" : code === -2 ? "Host login fail"
                      : code === -3 ? "E-mail send fail" : "E-mail send success")
        if (code < 0 && email.testFailureReason !== "")
            text += "\n" + tr(email.testFailureReason)
        return text
    }

    function apply() {
        var failed = email.checkApply(serverField.text, authBox.checked, idField.text, passwordField.text,
                                      portField.text, senderField.text)
        if (failed !== "") {
            messageDialog.show(tr(failed))
            return
        }
        email.serverAddress = serverField.text
        email.authentication = authBox.checked
        email.id = idField.text
        email.password = passwordField.text
        email.port = portField.text
        email.sender = senderField.text
        email.receiver = receiverField.text
        email.deliveryInterval = email.deliveryIntervalForApply(intervalBox.currentIndex)
        email.saveEmail()
    }

    EventEmailViewModel { id: email }
    Connections {
        target: email
        function onTestEmailFinished(result) { page.showTestResult(result) }
    }

    Component.onCompleted: load()
    onVisibleChanged: load()

    Label {
        textFormat: Text.PlainText
        id: title
        x: 16; y: 12
        text: page.tr("E-mail")
        color: "white"; font.pixelSize: 20; font.bold: true
    }

    GridLayout {
        anchors { left: parent.left; right: parent.right; top: title.bottom; margins: 16 }
        columns: 3
        columnSpacing: 12
        rowSpacing: 10

        Label { textFormat: Text.PlainText; text: page.tr("Server address"); color: "white" }
        TextField { id: serverField; objectName: "emailServer"; Layout.preferredWidth: 300; placeholderText: "smtp.example.com" }
        Item { width: 1; height: 1 }

        Label { textFormat: Text.PlainText; text: page.tr("Authentication"); color: "white" }
        CheckBox {
            id: authBox
            objectName: "emailAuth"
            text: page.tr("Enable")
            palette.windowText: "white"
            onClicked: {
                idField.text = checked ? email.id : ""
                passwordField.text = checked ? email.password : ""
            }
        }
        Item { width: 1; height: 1 }

        Label { textFormat: Text.PlainText; text: page.tr("ID"); color: "white" }
        TextField { id: idField; objectName: "emailId"; Layout.preferredWidth: 300; enabled: authBox.checked }
        Item { width: 1; height: 1 }

        Label { textFormat: Text.PlainText; text: page.tr("Password"); color: "white" }
        TextField {
            id: passwordField
            objectName: "emailPassword"
            Layout.preferredWidth: 300
            enabled: authBox.checked
            echoMode: TextInput.Password
        }
        Item { width: 1; height: 1 }

        Label { textFormat: Text.PlainText; text: page.tr("Port"); color: "white" }
        TextField { id: portField; objectName: "emailPort"; Layout.preferredWidth: 120 }
        Item { width: 1; height: 1 }

        Label { textFormat: Text.PlainText; text: page.tr("Sender"); color: "white" }
        TextField { id: senderField; objectName: "emailSender"; Layout.preferredWidth: 300; placeholderText: "sender@example.com" }
        Item { width: 1; height: 1 }

        Label { textFormat: Text.PlainText; text: page.tr("Sending test"); color: "white" }
        TextField { id: receiverField; objectName: "emailReceiver"; Layout.preferredWidth: 300; placeholderText: "receiver@example.com" }
        // The result takes the rest of the row; a reason wraps within it.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button { objectName: "emailTest"; text: page.tr("Test"); enabled: !email.testing; onClicked: page.sendTest() }
            Label { textFormat: Text.PlainText; id: testResult; objectName: "emailTestResult"; visible: false; color: "white"
                    Layout.fillWidth: true; wrapMode: Text.WordWrap }
        }

        Label { textFormat: Text.PlainText; text: page.tr("Delivery interval"); color: "white"; visible: !page.partnerEdition }
        ComboBox {
            id: intervalBox
            objectName: "emailInterval"
            visible: !page.partnerEdition
            Layout.preferredWidth: 160
            model: email.deliveryIntervalTexts().map(function (text) {
                var parts = text.split(" ")
                return parts[0] + " " + page.tr(parts[1])
            })
        }
        Item { width: 1; height: 1; visible: !page.partnerEdition }
    }

    Button {
        objectName: "emailApply"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        text: page.tr("Apply")
        onClicked: page.apply()
    }

    CorvaneMessageDialog { id: messageDialog; objectName: "emailMessage" }
}
