import QtQuick
import Zelmora

// A dialog over the screen: title, text and one or two text actions at the end of the line.
// `answered(choice)` reports the action taken (a Choice); a tap outside, Esc,
// Alt+Left or the mouse's back button close it without an answer unless `dismissible` is false.
// While open it holds the keyboard: Tab cycles between its actions, and focus goes back to where
// it was when it closes.
FocusScope {
    id: dialog

    property string title
    property string body
    property string primaryLabel
    property color primaryColor: Theme.gold
    property string secondaryLabel
    property bool dismissible: true
    enum Choice { Primary, Secondary }

    // The action focused on opening: the primary one, or the secondary where the primary one is
    // the risky choice.
    property int initialChoice: MessageDialog.Primary
    readonly property bool opened: visible
    property Item _focusBefore: null

    signal answered(int choice)

    function open() {
        _focusBefore = Window.activeFocusItem
        visible = true
        const first = initialChoice === MessageDialog.Secondary && secondaryButton.visible ? secondaryButton
                                                                               : primaryButton
        first.forceActiveFocus(Qt.TabFocusReason)
    }
    function close() {
        if (!visible)
            return
        visible = false
        if (_focusBefore && _focusBefore.visible)
            _focusBefore.forceActiveFocus()
        _focusBefore = null
    }
    function dismiss() {
        if (dismissible)
            close()
    }
    function answer(choice: int) {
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
            acceptedButtons: Qt.AllButtons
            onClicked: dialog.dismiss()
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
        Accessible.description: dialog.body

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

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
                    id: secondaryButton
                    objectName: "dialogSecondaryButton"
                    visible: dialog.secondaryLabel.length > 0
                    label: dialog.secondaryLabel
                    color: Theme.secondaryText
                    pixelSize: 15
                    height: 42
                    KeyNavigation.tab: primaryButton
                    KeyNavigation.backtab: primaryButton
                    onClicked: dialog.answer(MessageDialog.Secondary)
                }
                LinkButton {
                    id: primaryButton
                    objectName: "dialogPrimaryButton"
                    label: dialog.primaryLabel
                    color: dialog.primaryColor
                    pixelSize: 15
                    height: 42
                    width: implicitWidth + 12
                    KeyNavigation.tab: secondaryButton.visible ? secondaryButton : primaryButton
                    KeyNavigation.backtab: secondaryButton.visible ? secondaryButton : primaryButton
                    onClicked: dialog.answer(MessageDialog.Primary)
                }
            }
        }
    }

    // Every back key ends here while the dialog is open, so none reaches the screen below.
    Keys.onPressed: (event) => {
        if (BackKeys.isBack(event.key, event.modifiers)) {
            event.accepted = true
            dialog.dismiss()
        }
    }
}
