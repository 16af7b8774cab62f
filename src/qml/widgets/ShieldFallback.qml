import QtQuick
import Zelmora

// Stands in for the logo when its picture cannot be loaded: a rounded gold shield.
Item {
    property real size: 96
    width: size
    height: size

    AppIcon {
        objectName: "shieldFallback"
        anchors.centerIn: parent
        name: "shield"
        size: parent.size * 0.75
        color: Theme.gold
    }
}
