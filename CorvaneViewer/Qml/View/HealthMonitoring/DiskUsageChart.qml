import QtQuick 2.15

// A doughnut of the used disk share with the percentage in its middle.
Item {
    id: chart
    property int percent: 0
    implicitWidth: 72
    implicitHeight: 72

    onPercentChanged: ring.requestPaint()

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var r = Math.min(width, height) / 2 - 5
            ctx.lineWidth = 9
            ctx.strokeStyle = "#3a3e46"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            var share = Math.max(0, Math.min(100, chart.percent)) / 100
            if (share > 0) {
                ctx.strokeStyle = share >= 0.9 ? "#d13022" : "#4356ff"
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + share * 2 * Math.PI)
                ctx.stroke()
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "diskUsageText"
        anchors.centerIn: parent
        text: chart.percent + "%"
        color: "#ffffff"
        font.pixelSize: 13
    }
}
