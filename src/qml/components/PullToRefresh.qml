import QtQuick
import Zelmora

// The gold sign above a list pulled down past its top; `flickable` reports a pull far enough
// through `triggered`.
Item {
    id: pull

    property Flickable flickable
    readonly property real distance: flickable ? Math.max(0, -flickable.contentY) : 0
    readonly property real threshold: 72
    signal triggered()

    anchors.left: flickable ? flickable.left : undefined
    anchors.right: flickable ? flickable.right : undefined
    anchors.top: flickable ? flickable.top : undefined
    height: distance
    visible: distance > 4

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(pull.distance, pull.threshold) / 2 - height / 2 + 8
        width: 38
        height: 38
        radius: 19
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.4)
        AppIcon {
            anchors.centerIn: parent
            name: "refresh"
            color: Theme.gold
            size: 20
            rotation: 360 * Math.min(1, pull.distance / pull.threshold)
            opacity: Math.min(1, pull.distance / pull.threshold)
        }
    }

    Connections {
        target: pull.flickable
        function onDragEnded() {
            if (pull.distance >= pull.threshold)
                pull.triggered()
        }
    }
}
