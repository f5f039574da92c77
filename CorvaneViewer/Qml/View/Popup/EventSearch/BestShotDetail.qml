import QtQuick 2.15
import QtQuick.Controls 2.15

// What a best shot's detail pop-ups show: the camera, the time, the object
// class and one line per attribute, with the bookmark and pin buttons. The
// source is a tile's model data or a tile itself (both name the values
// alike); the pop-up around it decides what the buttons do.
Column {
    id: detail

    property var source: null
    property string bookmarkId: ""
    // The object names of the parts start with this.
    property string namePrefix: "bestShot"
    // Drawn filled while the pop-up holds its place.
    property bool pinned: false
    readonly property bool bookmarked: bookmarkId !== "" && bookmarkId !== "00000000000000000000000000000000"
    readonly property var className: ["Person", "Vehicle", "Face", "LPR"]
    readonly property bool bookmarkEnabled: typeof localSettingViewModel !== "undefined" && localSettingViewModel !== null
                                            && localSettingViewModel.enableBookmark === true

    signal pinClicked()
    signal bookmarkClicked(bool bookmarked)

    function tr(text) { return qsTranslate("CorvaneLinguist", text) }
    function value(name) {
        var v = source ? source[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }
    // [label, value] per attribute line.
    function lines() {
        if (!source)
            return []
        switch (source.attributeType) {
        case 0: return [[tr("Gender"), value("personGender")],
                        [tr("Clothing") + " (" + tr("Top") + ")", value("personClothingTopColor")],
                        [tr("Clothing") + " (" + tr("Bottom") + ")", value("personClothingBottomColor")],
                        [tr("Bag"), value("personBag")]]
        case 1: return [[tr("Type"), value("vehicleType")], [tr("Color"), value("vehicleColor")]]
        case 2: return [[tr("Gender"), value("faceGender")], [tr("Age"), value("faceAge")],
                        [tr("Glasses"), value("faceGlasses")], [tr("Mask"), value("faceMask")]]
        case 3: return [[tr("LPR"), value("ocrNumber") === "" ? "-" : value("ocrNumber")]]
        }
        return []
    }

    spacing: 4
    Item {
        width: parent.width
        height: Math.max(cameraText.height, pinButton.height)
        Text {
            id: cameraText
            objectName: detail.namePrefix + "DetailCamera"
            width: parent.width - pinButton.width - bookmarkButton.width - 8
            text: detail.value("cameraName")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 14
            font.bold: true
        }
        Button {
            id: bookmarkButton
            objectName: detail.namePrefix + "BookmarkButton"
            width: 24; height: 24
            x: parent.width - width - pinButton.width - 4
            text: detail.bookmarked ? "\u2605" : "\u2606"
            enabled: detail.bookmarkEnabled
            ToolTip.visible: hovered
            ToolTip.delay: 1000
            ToolTip.text: detail.tr(detail.bookmarked ? "Delete bookmark" : "Add Bookmark")
            onClicked: detail.bookmarkClicked(detail.bookmarked)
        }
        Button {
            id: pinButton
            objectName: detail.namePrefix + "PinButton"
            width: 24; height: 24
            x: parent.width - width
            text: detail.pinned ? "\u25c6" : "\u25c7"
            onClicked: detail.pinClicked()
        }
    }
    Text {
        objectName: detail.namePrefix + "DetailTime"
        text: detail.value("displayTime")
        textFormat: Text.PlainText
        color: "#c8ccd2"
        font.pixelSize: 12
    }
    Text {
        objectName: detail.namePrefix + "DetailTitle"
        text: detail.tr("Object properties") + " ("
              + detail.tr(detail.source ? (detail.className[detail.source.attributeType] || "") : "") + ")"
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 12
    }
    Repeater {
        model: detail.visible ? detail.lines() : []
        Text {
            objectName: detail.namePrefix + "DetailLine_" + index
            width: detail.width
            text: "\u00b7  " + modelData[0] + " : " + modelData[1]
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#c8ccd2"
            font.pixelSize: 12
        }
    }
}
