import QtQuick
import QtQuick.Layouts
import Zelmora

// A legal document; until it exists, a panel saying it comes with an update.
Rectangle {
    id: screen
    objectName: "legalScreen"

    property alias document: page.document

    color: Theme.pageBackground

    LegalPage { id: page }

    function takeFocus() {
        topBar.backButton.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitledTopBar {
            id: topBar
            Layout.fillWidth: true
            title: page.title
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                anchors.centerIn: parent
                width: parent.width - 64
                spacing: 14

                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 84
                    height: 84
                    RadialGlow {
                        anchors.centerIn: parent
                        width: 150
                        height: 150
                        color: Theme.gold
                        radius: 0.5
                        positions: [0.5, 1]
                        opacities: [0.22, 0]
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.14)
                        border.width: 1
                        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.45)
                        AppIcon {
                            anchors.centerIn: parent
                            name: "hourglass"
                            size: 38
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: qsTr("سيتم التحديث قريباً")
                    color: Theme.text
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "comingSoonText"
                    width: parent.width
                    text: page.comingSoonText
                    color: Theme.secondaryText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    lineHeight: 1.3
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
