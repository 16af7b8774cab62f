import QtQuick
import Zelmora

// A row of the subscription card: the icon in a small gold box, the muted label, the value.
Item {
    id: row

    property string iconName
    property string label
    property string value

    implicitHeight: 56
    implicitWidth: 320
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    Rectangle {
        id: box
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 10
        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.14)
        AppIcon {
            anchors.centerIn: parent
            name: row.iconName
            color: Theme.gold
            size: 19
        }
    }
    Text {
        anchors.left: box.right
        anchors.leftMargin: 12
        anchors.right: valueText.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: Theme.secondaryText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Text {
        id: valueText
        objectName: "infoRowValue"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, row.width * 0.5)
        text: row.value
        color: Theme.text
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
}
