import QtQuick
import Zelmora

// The large connect button: two rings pulsing half a round apart, a faint fixed ring and the
// centre face, which shrinks to 94 % while pressed. A pulse round takes 3 s at first and then
// follows the state: 1.4 s while busy, 3 s otherwise; a new round time changes the speed only,
// so the rings carry on from where they are.
Item {
    id: button

    property color color
    property bool connected: false
    property bool loading: false
    // The round time the state asks for.
    property int pulsePeriod: 3000
    property string name

    signal tapped()

    // The pulse's phase (0…1) and the press controller's value (0…0.06).
    property real pulse: 0
    property real press: 0
    readonly property int pulseRound: pulsePeriod
    readonly property bool pulsing: pulseClock.running
    // Focus given on arrival stays undrawn until the keyboard is used; focus reached with Tab
    // is drawn at once.
    property bool quietFocus: false
    readonly property bool focusShown: activeFocus && !quietFocus

    function takeQuietFocus() {
        quietFocus = true
        forceActiveFocus()
    }
    onActiveFocusChanged: if (!activeFocus) quietFocus = false

    implicitWidth: 260
    implicitHeight: 260
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: button.tapped()
    Keys.onPressed: (event) => {
        button.quietFocus = false
        event.accepted = false
    }
    Keys.onSpacePressed: button.tapped()
    Keys.onReturnPressed: button.tapped()
    Keys.onEnterPressed: button.tapped()

    // The rings step about thirty times a second: they grow a pixel or two per step, which the
    // eye takes for a smooth pulse, at half the frames of a display-rate animation. The phase
    // moves by the time that really passed, so a late step keeps the rhythm.
    Timer {
        id: pulseClock
        property double last: 0
        interval: 33
        repeat: true
        // Only while the button can be seen: a screen pushed over home hides it, and so does a
        // minimized or hidden window.
        running: button.visible
                 && button.Window.visibility !== Window.Minimized
                 && button.Window.visibility !== Window.Hidden
        onRunningChanged: last = Date.now()
        onTriggered: {
            const now = Date.now()
            const step = Math.max(0, now - last) / Math.max(1, button.pulsePeriod)
            last = now
            button.pulse = (button.pulse + step) % 1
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
        border.color: Theme.gold
        visible: button.focusShown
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
