import QtQuick
import QtQuick.Templates as T
import Zelmora

// The gold call-to-action: full width, 52 high, a diagonal gold gradient with a gold shadow.
// While `loading` it shows only a dark spinner and ignores presses; label and icon cross-fade
// with the spinner over 220 ms. `triggered` fires on a press that is not ignored.
T.AbstractButton {
    id: button

    property string label
    property string iconName
    property bool loading: false

    signal triggered()

    implicitWidth: 240
    implicitHeight: 52
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    text: label
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: loading ? qsTr("جارٍ التنفيذ") : ""

    onClicked: {
        if (!loading)
            triggered()
    }

    background: Item {
        SoftShadow {
            x: -blur
            y: -blur
            width: parent.width + 2 * blur
            height: parent.height + 2 * blur
            blur: 16
            offsetY: 6
            radius: 16
            color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, button.loading ? 0.14 : 0.38)
            Behavior on color { ColorAnimation { duration: 220 } }
        }
        GradientRect {
            anchors.fill: parent
            radius: 16
            startColor: Theme.buttonGradientStart
            endColor: Theme.buttonGradientEnd
            start: Qt.point(1, -1)
            end: Qt.point(-1, 1)
            opacity: button.enabled ? 1 : 0.5
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "#FFFFFF"
            opacity: button.pressed && !button.loading ? 0.16 : (button.hovered && !button.loading ? 0.07 : 0)
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 19
            color: "transparent"
            border.width: 2
            border.color: Theme.gold
            visible: button.visualFocus
        }
    }

    contentItem: Item {
        Row {
            id: labelRow
            objectName: "primaryButtonLabel"
            anchors.centerIn: parent
            spacing: 10
            opacity: button.loading ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 220 } }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: Theme.pageBackground
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName.length > 0
                name: button.iconName
                color: Theme.pageBackground
                size: 20
            }
        }
        GoldSpinner {
            objectName: "primaryButtonSpinner"
            anchors.centerIn: parent
            size: 24
            strokeWidth: 2.5
            color: Theme.pageBackground
            opacity: button.loading ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 220 } }
        }
    }
}
