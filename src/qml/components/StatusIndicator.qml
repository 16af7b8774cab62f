import QtQuick
import Zelmora

// The state pill: a dot and the label in the state colour on a pill tinted and outlined in it.
Rectangle {
    id: pill

    property string label
    property color tone

    property color shownTone: tone
    Behavior on shownTone { ColorAnimation { duration: 300 } }

    implicitWidth: Math.min(row.implicitWidth + 36, 360)
    implicitHeight: 38
    radius: height / 2
    color: Qt.rgba(shownTone.r, shownTone.g, shownTone.b, 0.14)
    border.width: 1
    border.color: Qt.rgba(shownTone.r, shownTone.g, shownTone.b, 0.55)
    Behavior on implicitWidth { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    // The status is the home screen's live region: a status bar whose name is the status, so
    // each change reaches AT-SPI as object:property-change:accessible-name from it. Qt 6.4 has
    // no live-region property or announcement call, and its AT-SPI bridge answers every
    // GetAttributes with an empty set, so "live: polite" cannot be declared; readers learn it
    // from the status bar role.
    Accessible.role: Accessible.StatusBar
    Accessible.name: label

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 9
            height: 9
            radius: 4.5
            color: pill.shownTone
        }
        Text {
            objectName: "statusLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 300)
            text: pill.label
            color: pill.shownTone
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
        }
    }
}
