import QtQuick
import Zelmora

// One figure of the statistics card: icon, value, label.
Column {
    id: stat
    property string iconName
    property string label
    property string value

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: stat.iconName
        color: Theme.gold
        size: 20
    }
    Text {
        objectName: "statValue"
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.value
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Bold
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: stat.label
        color: Theme.secondaryText
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
}
