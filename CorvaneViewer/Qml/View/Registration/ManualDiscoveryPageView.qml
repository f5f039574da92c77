import QtQuick 2.15

Item {
    id: root
    objectName: "manualDiscoveryPageView"
}
