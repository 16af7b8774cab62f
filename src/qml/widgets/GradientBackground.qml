import QtQuick
import Zelmora

// The page background: a dark vertical gradient, a wide glow near the top in `glowColor` and a
// faint gold glow rising from below the bottom edge. A new glowColor fades in over 600 ms.
Item {
    id: background

    property color glowColor: Theme.glow
    default property alias content: contentArea.data

    // What the glow layer draws; trails glowColor through the animation.
    property color shownGlow: glowColor
    Behavior on shownGlow {
        ColorAnimation {
            duration: 600
            easing.type: Easing.InOutQuad
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.surface }
            GradientStop { position: 0.55; color: Theme.pageBackground }
            GradientStop { position: 1; color: Theme.pageBackground }
        }
    }

    RadialGlow {
        objectName: "backgroundGlow"
        anchors.fill: parent
        color: background.shownGlow
        centerX: 0
        centerY: -0.15
        radius: 0.95
        positions: [0, 0.45, 1]
        opacities: [0.28, 0.08, 0]
    }

    RadialGlow {
        anchors.fill: parent
        color: Theme.gold
        centerX: 0
        centerY: 1.1
        radius: 0.8
        positions: [0, 1]
        opacities: [0.10, 0]
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }
}
