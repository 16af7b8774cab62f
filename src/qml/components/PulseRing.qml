import QtQuick

// A ring growing from the centre button's edge (175) to 245 while it fades from 0.45 to 0.
Rectangle {
    property real progress: 0
    property color ringColor

    readonly property real diameter: 175 + (245 - 175) * progress

    anchors.centerIn: parent
    width: diameter
    height: diameter
    radius: diameter / 2
    color: "transparent"
    border.width: 2
    border.color: ringColor
    opacity: 0.45 * (1 - progress)
    antialiasing: true
}
