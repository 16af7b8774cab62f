import QtQuick

// A country flag emoji drawn as text.
Text {
    property string flag
    text: flag
    font.pixelSize: 26
    Accessible.ignored: true
}
