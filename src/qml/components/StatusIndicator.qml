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
    // from the status bar role. Readers speak a name change only of the focused object, so the
    // change is also announced below.
    Accessible.role: Accessible.StatusBar
    Accessible.name: label

    // The same status spoken as it changes (see StatusAnnouncement): draws nothing.
    Item {
        id: announcement
        anchors.fill: parent
        Accessible.role: Accessible.Notification
        Accessible.name: pill.label
    }
    StatusAnnouncement {
        item: announcement
        text: pill.label
    }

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
