import QtQuick
import Zelmora

// The large connect button: two rings pulsing half a round apart, a faint fixed ring and the
// centre face, which shrinks to 94 % while pressed. A pulse round takes 3 s at first and then
// follows the state: 1.4 s while busy, 3 s otherwise.
Item {
    id: button

    property color color
    property bool connected: false
    property bool loading: false
    // The round time the state asks for.
    property int pulsePeriod: 3000
    property string name

    signal tapped()

    // The two controllers' values, 0…1 and 0…0.06.
    property real pulse
    property real press: 0
    readonly property int pulseRound: pulseAnimation.duration

    implicitWidth: 260
    implicitHeight: 260
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: button.tapped()
    Keys.onSpacePressed: button.tapped()
    Keys.onReturnPressed: button.tapped()

    NumberAnimation on pulse {
        id: pulseAnimation
        from: 0
        to: 1
        duration: 3000
        loops: Animation.Infinite
        // Nothing to see while the window is minimized or hidden; an unseen pulse would keep
        // the process waking up sixty times a second.
        running: button.Window.visibility !== Window.Minimized
                 && button.Window.visibility !== Window.Hidden
    }
    onPulsePeriodChanged: {
        if (pulseAnimation.duration !== pulsePeriod) {
            pulseAnimation.duration = pulsePeriod
            pulseAnimation.restart()
        }
    }

    NumberAnimation {
        id: pressAnimation
        target: button
        property: "press"
        duration: 120
    }
    function pressTo(value) {
        pressAnimation.stop()
        pressAnimation.to = value
        // Going back from part-way takes part of the time.
        pressAnimation.duration = 120 * Math.abs(value - press) / 0.06
        pressAnimation.start()
    }

    PulseRing { objectName: "pulseRingA"; progress: (button.pulse + 0.0) % 1; ringColor: button.color }
    PulseRing { objectName: "pulseRingB"; progress: (button.pulse + 0.5) % 1; ringColor: button.color }
    Rectangle {
        anchors.centerIn: parent
        width: 205
        height: 205
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(button.color.r, button.color.g, button.color.b, 0.18)
    }

    CenterButton {
        id: face
        objectName: "centerButton"
        anchors.centerIn: parent
        color: button.color
        connected: button.connected
        loading: button.loading
        scale: 1 - button.press
    }

    Rectangle {
        anchors.centerIn: parent
        width: 185
        height: 185
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Theme.text
        visible: button.activeFocus
    }

    MouseArea {
        objectName: "connectButtonArea"
        anchors.centerIn: parent
        width: 175
        height: 175
        cursorShape: Qt.PointingHandCursor
        onPressed: button.pressTo(0.06)
        onReleased: button.pressTo(0)
        onCanceled: button.pressTo(0)
        onClicked: button.tapped()
    }
}
