import QtQuick
import Zelmora

// The application's logo: the full picture alone, or the mark inside a round badge with a dark
// diagonal gradient, a gold ring and a faint gold glow. A picture that fails to load is
// replaced by a gold shield.
Item {
    id: logo

    property real size: 96
    property bool full: false
    property url picture: full ? "qrc:/Zelmora/assets/images/logo_full.png"
                               : "qrc:/Zelmora/assets/images/logo.png"
    readonly property bool pictureMissing: image.status === Image.Error || image.status === Image.Null

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: "Zelmora VPN"

    RadialGlow {
        visible: !logo.full
        anchors.centerIn: parent
        width: logo.size * 1.7
        height: width
        color: Theme.gold
        radius: 0.5
        positions: [0.25, 0.5]
        opacities: [0.28, 0]
    }

    GradientRect {
        objectName: "logoBadge"
        visible: !logo.full
        anchors.fill: parent
        radius: width / 2
        startColor: "#3A3334"
        endColor: "#1A1718"
        start: Qt.point(-1, -1)
        end: Qt.point(1, 1)
        borderColor: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.85)
        borderWidth: Math.max(1.5, logo.size / 48)
    }

    Image {
        id: image
        objectName: "logoPicture"
        anchors.fill: parent
        source: logo.picture
        sourceSize.width: Math.ceil(logo.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(logo.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        visible: !logo.pictureMissing
    }

    ShieldFallback {
        anchors.centerIn: parent
        size: logo.size
        visible: logo.pictureMissing
    }
}
