import QtQuick
import Zelmora

// A dialog over the screen: title, text and one or two text actions at the end of the line.
// `answered(choice)` reports the action taken ("primary" or "secondary"); a tap outside or Esc
// closes it without an answer unless `dismissible` is false.
Item {
    id: dialog

    property string title
    property string body
    property string primaryLabel
    property color primaryColor: Theme.gold
    property string secondaryLabel
    property bool dismissible: true
    readonly property bool opened: visible

    signal answered(string choice)

    function open() {
        visible = true
        primaryButton.forceActiveFocus()
    }
    function close() { visible = false }
    function answer(choice) {
        close()
        answered(choice)
    }

    anchors.fill: parent
    visible: false
    z: 100

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea {
            objectName: "dialogScrim"
            anchors.fill: parent
            onClicked: if (dialog.dismissible) dialog.close()
        }
    }

    Rectangle {
        id: card
        objectName: dialog.objectName.length > 0 ? dialog.objectName + "Card" : ""
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        height: content.implicitHeight + 44
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.3)
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        MouseArea { anchors.fill: parent }

        Column {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 22
            spacing: 12

            Text {
                objectName: "dialogTitle"
                width: parent.width
                text: dialog.title
                color: Theme.text
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 19
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "dialogBody"
                width: parent.width
                text: dialog.body
                color: Theme.secondaryText
                wrapMode: Text.WordWrap
                lineHeight: 1.25
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 15
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                topPadding: 4
                LinkButton {
                    objectName: "dialogSecondaryButton"
                    visible: dialog.secondaryLabel.length > 0
                    label: dialog.secondaryLabel
                    color: Theme.secondaryText
                    pixelSize: 15
                    height: 42
                    onClicked: dialog.answer("secondary")
                }
                LinkButton {
                    id: primaryButton
                    objectName: "dialogPrimaryButton"
                    label: dialog.primaryLabel
                    color: dialog.primaryColor
                    pixelSize: 15
                    height: 42
                    width: implicitWidth + 12
                    onClicked: dialog.answer("primary")
                }
            }
        }
    }

    Keys.onEscapePressed: if (dialog.dismissible) dialog.close()
    Keys.onBackPressed: (event) => { event.accepted = true; if (dialog.dismissible) dialog.close() }
}
