import QtQuick
import QtQuick.Templates as T
import Zelmora

// A tooltip in the theme: the raised surface with a faint gold border and light text, shown
// below its control after a short hover.
T.ToolTip {
    id: tip

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height + 6 : 0
    delay: 600
    margins: 6
    topPadding: 6
    bottomPadding: 6
    leftPadding: 12
    rightPadding: 12
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
                 | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        objectName: "toolTipText"
        text: tip.text
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
    background: Rectangle {
        objectName: "toolTipBackground"
        color: Theme.surface
        radius: 8
        border.width: 1
        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.45)
    }
}
