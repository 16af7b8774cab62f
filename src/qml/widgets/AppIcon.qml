import QtQuick
import Zelmora

// One of the views' own icons (assets/icons/<name>.svg) in any colour.
Image {
    id: icon

    property string name
    property color color: Theme.gold
    property real size: 24

    width: size
    height: size
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    source: name.length > 0 ? "image://icon/" + name + "?color=" + encodeURIComponent(color.toString()) : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    Accessible.ignored: true
}
