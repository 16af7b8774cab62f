import QtQuick
import QtQuick.Layouts
import Zelmora

// The card of a live connection: elapsed time, download and upload, evenly spaced and parted by
// thin gold lines.
Rectangle {
    id: card

    property string duration
    property string download
    property string upload

    implicitWidth: 340
    implicitHeight: 86
    radius: 18
    color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.1)
    border.width: 1
    border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.3)

    RowLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 0
        Stat {
            objectName: "statDuration"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "timer"
            label: qsTr("المدة")
            value: card.duration
        }
        Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; Layout.margins: 8; color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.35) }
        Stat {
            objectName: "statDownload"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "arrow-down"
            label: qsTr("تنزيل")
            value: card.download
        }
        Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; Layout.margins: 8; color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.35) }
        Stat {
            objectName: "statUpload"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            iconName: "arrow-up"
            label: qsTr("رفع")
            value: card.upload
        }
    }
}
