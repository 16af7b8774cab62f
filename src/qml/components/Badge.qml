import QtQuick
import Zelmora

// A small pill: the text in `tone` on a pill tinted and outlined in it.
Rectangle {
    id: badge

    property string text
    property color tone: Theme.gold

    implicitWidth: caption.implicitWidth + 20
    implicitHeight: 24
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.55)

    Text {
        id: caption
        anchors.centerIn: parent
        text: badge.text
        color: badge.tone
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Bold
    }
}
