import QtQuick
import QtQuick.Controls

ApplicationWindow {
    visible: true
    width: 420
    height: 800
    title: "Baseline"

    Label {
        anchors.centerIn: parent
        text: "Baseline"
    }
}
