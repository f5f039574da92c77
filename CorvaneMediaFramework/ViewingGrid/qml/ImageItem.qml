import QtQuick 2.15
import CorvaneMediaFramework 1.0

// An image file on the grid, scaled to fit with its aspect ratio kept.
GridItemBase {
    id: imageItem
    objectName: "imageItem"

    readonly property string imageName: itemName

    Image {
        anchors.fill: parent
        source: imageItem.itemModel.localResource
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        opacity: imageItem.itemModel.imageOpacity
        sourceSize.width: imageItem.itemModel.isSVG(imageItem.itemModel.localResource) ? 1024 : undefined
    }
}
