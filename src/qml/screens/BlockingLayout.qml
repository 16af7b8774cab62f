import QtQuick
import QtQuick.Layouts
import Zelmora

// The shared layout of the gate screens: a gold-tinted circle with the icon, the title, the
// body and one primary action, centred, scrolling when the window is small. No way back.
GradientBackground {
    id: layout

    property string iconName
    property string title
    property string body
    property string actionLabel
    property string actionIcon
    property bool busy: false

    signal action()

    function takeFocus() {
        actionButton.forceActiveFocus()
    }

    PageFlickable {
        mainControl: actionButton
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 80)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: parent.width - 56
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 124
                implicitHeight: 124

                RadialGlow {
                    anchors.centerIn: parent
                    width: 220
                    height: 220
                    color: Theme.gold
                    radius: 0.5
                    positions: [0.2, 0.5]
                    opacities: [0.22, 0]
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.14)
                    border.width: 1.5
                    border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.45)
                }
                AppIcon {
                    objectName: "blockingIcon_" + layout.iconName
                    anchors.centerIn: parent
                    name: layout.iconName
                    size: 58
                }
            }

            Text {
                objectName: "blockingTitle"
                Layout.fillWidth: true
                Layout.topMargin: 34
                text: layout.title
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 25
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "blockingBody"
                Layout.fillWidth: true
                Layout.topMargin: 14
                text: layout.body
                color: Theme.secondaryText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                lineHeight: 1.35
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            PrimaryButton {
                id: actionButton
                objectName: "blockingAction"
                Layout.fillWidth: true
                Layout.topMargin: 40
                label: layout.actionLabel
                iconName: layout.actionIcon
                loading: layout.busy
                onTriggered: layout.action()
            }
        }
    }
}
