import QtQuick
import Zelmora

// The round face of the connect button: tinted and outlined in `color`, a glow that is wider
// and stronger while connected, a spinner while busy or else the power sign. Colour and glow
// move over 500 ms.
Item {
    id: face

    property color color
    property bool connected: false
    property bool loading: false

    property color shownColor: color
    Behavior on shownColor { ColorAnimation { duration: 500; easing.type: Easing.InOutQuad } }
    property real glowStrength: connected ? 0.55 : 0.3
    Behavior on glowStrength { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
    property real glowReach: connected ? 1.55 : 1.3
    Behavior on glowReach { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }

    width: 175
    height: 175

    RadialGlow {
        objectName: "centerButtonGlow"
        anchors.centerIn: parent
        width: face.width * face.glowReach
        height: width
        color: face.shownColor
        radius: 0.5
        positions: [0.5 / face.glowReach * 0.9, 1]
        opacities: [face.glowStrength, 0]
    }

    GradientRect {
        anchors.fill: parent
        radius: width / 2
        startColor: Qt.rgba(face.shownColor.r, face.shownColor.g, face.shownColor.b, 0.26)
        endColor: Qt.rgba(face.shownColor.r, face.shownColor.g, face.shownColor.b, 0.07)
        start: Qt.point(-1, -1)
        end: Qt.point(1, 1)
        borderColor: face.shownColor
        borderWidth: 2.5
    }

    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 34
        height: width
        radius: width / 2
        color: Qt.rgba(0.137, 0.122, 0.125, 0.55)
        border.width: 1
        border.color: Qt.rgba(face.shownColor.r, face.shownColor.g, face.shownColor.b, 0.35)
    }

    GoldSpinner {
        objectName: "connectSpinner"
        anchors.centerIn: parent
        visible: face.loading
        size: 52
        strokeWidth: 4
        color: face.shownColor
    }
    AppIcon {
        objectName: "powerIcon"
        anchors.centerIn: parent
        visible: !face.loading
        name: "power"
        color: face.shownColor
        size: 64
    }
}
