import QtQuick
import QtQuick.Templates as T
import Zelmora

// The chosen server under the connect button: a leading mark (flag, retry sign or spinner), the
// title and an optional subtitle, and a chevron. Without a tap action a loaded selector is drawn
// at 60 % and its chevron is fainter.
T.AbstractButton {
    id: selector

    property int mark: HomePresenter.SpinnerMark
    property string flag
    property string title
    property string subtitle
    property bool tappable: false
    property real dimming: 1
    property string accessibleName: title

    implicitWidth: 340
    implicitHeight: 72
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    // Enter presses a focused button, as Space does.
    Keys.onReturnPressed: selector.clicked()
    Keys.onEnterPressed: selector.clicked()
    hoverEnabled: tappable
    text: title
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    opacity: dimming
    Behavior on opacity { NumberAnimation { duration: 250 } }

    background: Rectangle {
        radius: 18
        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b,
                       selector.pressed && selector.tappable ? 0.2 : (selector.hovered ? 0.14 : 0.1))
        border.width: selector.visualFocus ? 2 : 1
        border.color: selector.visualFocus ? Theme.gold : Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.3)
    }

    contentItem: Item {
        Item {
            id: lead
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.22)
            }
            Flag {
                objectName: "selectorFlag"
                anchors.centerIn: parent
                visible: selector.mark === HomePresenter.FlagMark
                flag: selector.flag
            }
            AppIcon {
                objectName: "selectorRetryIcon"
                anchors.centerIn: parent
                visible: selector.mark === HomePresenter.RetryMark
                name: "refresh"
                color: Theme.failure
                size: 22
            }
            GoldSpinner {
                anchors.centerIn: parent
                visible: selector.mark === HomePresenter.SpinnerMark
                size: 20
                strokeWidth: 2.5
            }
        }
        Column {
            anchors.left: lead.right
            anchors.leftMargin: 14
            anchors.right: chevron.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "selectorTitle"
                width: parent.width
                text: selector.title
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            Text {
                objectName: "selectorSubtitle"
                width: parent.width
                visible: text.length > 0
                text: selector.subtitle
                color: Theme.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        AppIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron"
            // Points to the end of the line.
            mirror: true
            color: Theme.gold
            opacity: selector.tappable ? 0.9 : 0.35
            size: 18
        }
    }
}
