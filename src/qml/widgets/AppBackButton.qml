import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zelmora

// A small round gold button that pops the current screen; takes no space when there is
// nothing to go back to.
T.AbstractButton {
    id: button

    readonly property StackView navigator: NavigatorKey.navigator
    readonly property bool canGoBack: navigator !== null && navigator.depth > 1

    visible: canGoBack
    implicitWidth: canGoBack ? 40 : 0
    implicitHeight: canGoBack ? 40 : 0
    focusPolicy: Qt.StrongFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    text: qsTr("رجوع")
    Accessible.role: Accessible.Button
    Accessible.name: button.text

    ThemedToolTip {
        visible: button.hovered
        text: button.text
    }

    onClicked: if (canGoBack) navigator.pop()

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.28)
                              : Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, button.hovered ? 0.2 : 0.13)
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? Theme.gold : Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.45)
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: "chevron"
            color: Theme.gold
            size: 20
        }
    }
}
