import QtQuick
import Zelmora

// A thin faint gold line between two rows, indented at both ends.
Item {
    width: parent ? parent.width : 0
    height: 1
    Rectangle {
        x: 16
        width: parent.width - 32
        height: 1
        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.18)
    }
}
