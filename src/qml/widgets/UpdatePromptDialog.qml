import QtQuick
import Zelmora

// The optional-update dialog over the whole window: "لاحقاً" closes it, "تحديث" closes it and
// opens the store listing. A tap outside the card or a back key dismisses it; while open it holds
// the keyboard (Tab cycles between its actions).
FocusScope {
    id: dialog

    property string title
    property string body
    property string storeUrl
    readonly property bool opened: visible

    property Item _focusBefore: null

    function open() {
        _focusBefore = Window.activeFocusItem
        visible = true
        laterButton.forceActiveFocus(Qt.TabFocusReason)
    }
    function close() {
        if (!visible)
            return
        visible = false
        if (_focusBefore && _focusBefore.visible)
            _focusBefore.forceActiveFocus()
        _focusBefore = null
    }

    anchors.fill: parent
    visible: false
    z: 100

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: dialog.close()
        }
    }

    Rectangle {
        id: card
        objectName: "updateDialog"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        height: content.implicitHeight + 48
        radius: 22
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.35)
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Accessible.description: dialog.body

        // Swallows taps on the card so they do not reach the scrim.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 14

            Row {
                // Full width, so the mirrored row starts at the right-hand edge.
                width: parent.width
                spacing: 12
                Rectangle {
                    width: 40
                    height: 40
                    radius: 20
                    color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.16)
                    AppIcon {
                        anchors.centerIn: parent
                        name: "system-update"
                        size: 22
                    }
                }
                Text {
                    objectName: "updateDialogTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.title
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 19
                    font.weight: Font.Bold
                }
            }

            Text {
                objectName: "updateDialogBody"
                width: parent.width
                text: dialog.body
                color: Theme.secondaryText
                font.family: Theme.fontFamily
                font.pixelSize: 15
                lineHeight: 1.25
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }

            // The actions sit at the end of the line, in reading order.
            Row {
                anchors.right: parent.right
                spacing: 10
                topPadding: 6

                LinkButton {
                    id: laterButton
                    objectName: "updateLaterButton"
                    label: qsTr("لاحقاً")
                    color: Theme.secondaryText
                    pixelSize: 15
                    height: 44
                    KeyNavigation.tab: updateNowButton
                    KeyNavigation.backtab: updateNowButton
                    onClicked: dialog.close()
                }
                PrimaryButton {
                    id: updateNowButton
                    objectName: "updateNowButton"
                    KeyNavigation.tab: laterButton
                    KeyNavigation.backtab: laterButton
                    label: qsTr("تحديث")
                    iconName: "download"
                    width: 128
                    height: 44
                    onTriggered: {
                        const url = dialog.storeUrl
                        dialog.close()
                        Links.openStore(url)
                    }
                }
            }
        }
    }

    Keys.onPressed: (event) => {
        if (BackKeys.isBack(event.key, event.modifiers)) {
            event.accepted = true
            dialog.close()
        }
    }
}
