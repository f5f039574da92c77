import QtQuick 2.15
import QtQuick.Controls 2.15

// The header's CPU and memory indicator: two bars from 0 to 100 over
// resourceUsageViewModel's cpuUsage and memoryUsage, each followed by its
// percentage, the memory's amounts after it. A bar is green up to 60 %, in
// the primary colour up to 90 % and in the accent colour from there on.
// Hidden where the window publishes no such model.
Row {
    id: indicator
    objectName: "resourceUsageIndicator"
    spacing: 6
    // Clear of the notifications button that follows it in the header.
    rightPadding: 10
    visible: typeof resourceUsageViewModel !== "undefined" && resourceUsageViewModel !== null

    readonly property var usage: visible ? resourceUsageViewModel : null

    readonly property color normalColor: "#8DC63F"
    readonly property color primaryColor: "#F2A93B"
    readonly property color accentColor: "#E8453C"

    function levelColor(value) {
        if (value <= 60)
            return normalColor
        if (value < 90)
            return primaryColor
        return accentColor
    }

    component UsageBar: ProgressBar {
        id: bar
        readonly property color barColor: indicator.levelColor(value)
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: 100
        implicitWidth: 72
        implicitHeight: 8
        background: Rectangle {
            implicitWidth: bar.implicitWidth
            implicitHeight: bar.implicitHeight
            color: "#3a3a3a"
            radius: 2
        }
        contentItem: Item {
            implicitWidth: bar.implicitWidth
            implicitHeight: bar.implicitHeight
            Rectangle {
                objectName: bar.objectName + "Fill"
                width: bar.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: bar.barColor
            }
        }
    }

    component UsageText: Label {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        color: "#ffffff"
        font.pixelSize: 12
    }

    UsageText {
        text: qsTranslate("CorvaneLinguist", "CPU")
        color: "#a0a0a0"
    }
    UsageBar {
        objectName: "headerCpuBar"
        value: indicator.usage ? indicator.usage.cpuUsage : 0
    }
    UsageText {
        objectName: "headerCpuText"
        text: (indicator.usage ? indicator.usage.cpuUsageString : "") + " %"
    }

    Item { width: 6; height: 1 }

    UsageText {
        text: qsTranslate("CorvaneLinguist", "Memory")
        color: "#a0a0a0"
    }
    UsageBar {
        objectName: "headerMemoryBar"
        value: indicator.usage ? indicator.usage.memoryUsage : 0
    }
    UsageText {
        objectName: "headerMemoryText"
        text: (indicator.usage ? indicator.usage.memoryUsageString : "") + " %"
    }
    UsageText {
        objectName: "headerMemoryAmountText"
        text: "(" + (indicator.usage ? indicator.usage.usedMemory : "") + " / "
              + (indicator.usage ? indicator.usage.totalMemory : "") + "GB)"
    }
}
