import QtQuick
import QtQuick.Layouts
import Zelmora

// The signed-in user's screen: the connection's state, the connect button, the chosen server
// and, while connected, the elapsed time and counters. Its first lookup of the connection state
// starts the tunnel plug-in and adopts a tunnel that is already up. Its presenter owns the
// catalogue, which the server list shows.
GradientBackground {
    id: home
    objectName: "homeScreen"

    glowColor: presenter.glowColor

    HomePresenter {
        id: presenter
    }

    ProtectionPresenter {
        id: protection
        connected: presenter.connected
    }

    function takeFocus() {
        connectButton.takeQuietFocus()
    }

    function openServers() {
        NavigatorKey.navigator.push(Qt.resolvedUrl("ServersScreen.qml"))
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 14
            spacing: 12

            AppLogo { size: 42 }
            Text {
                Layout.fillWidth: true
                text: "Zelmora VPN"
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IconButton {
                objectName: "profileButton"
                iconName: "person"
                tip: qsTr("حسابي")
                onClicked: NavigatorKey.navigator.push(Qt.resolvedUrl("ProfileScreen.qml"))
            }
            IconButton {
                objectName: "aboutButton"
                iconName: "info"
                tip: qsTr("حول التطبيق")
                onClicked: NavigatorKey.navigator.push(Qt.resolvedUrl("AboutScreen.qml"))
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 380)
                spacing: 18

                StatusIndicator {
                    objectName: "statusIndicator"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: presenter.statusLabel
                    tone: presenter.statusColor
                }

                Text {
                    objectName: "dnsNotice"
                    visible: text.length > 0
                    width: parent.width
                    text: presenter.dnsNotice
                    color: Theme.failure
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                ConnectButton {
                    id: connectButton
                    objectName: "connectButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: presenter.buttonColor
                    connected: presenter.connected
                    loading: presenter.busy
                    pulsePeriod: presenter.pulsePeriod
                    name: presenter.buttonName
                    onTapped: presenter.pressConnectButton()
                }

                ServerSelector {
                    objectName: "serverSelector"
                    width: parent.width
                    mark: presenter.selectorMark
                    flag: presenter.selectorFlag
                    title: presenter.selectorTitle
                    subtitle: presenter.selectorSubtitle
                    accessibleName: presenter.selectorName
                    tappable: presenter.selectorAction !== HomePresenter.NoAction
                    dimming: presenter.selectorOpacity
                    onClicked: {
                        if (presenter.selectorAction === HomePresenter.OpenList)
                            home.openServers()
                        else if (presenter.selectorAction === HomePresenter.RetryLoad)
                            presenter.retryServers()
                    }
                }

                Item {
                    width: parent.width
                    height: protection.available ? protectionRow.implicitHeight : 0
                    opacity: protection.available ? 1 : 0
                    visible: opacity > 0
                    clip: true
                    Behavior on height { NumberAnimation { duration: 350; easing.type: Easing.InOutCubic } }
                    Behavior on opacity { NumberAnimation { duration: 350 } }

                    ProtectionRow {
                        id: protectionRow
                        objectName: "protectionRow"
                        width: parent.width
                        iconName: protection.rowIcon
                        label: protection.rowLabel
                        tone: protection.rowColor
                        accessibleName: protection.rowName
                        onClicked: NavigatorKey.navigator.push(Qt.resolvedUrl("ProtectionScreen.qml"))
                    }
                }

                Item {
                    id: statsSlot
                    width: parent.width
                    height: presenter.showStats ? stats.implicitHeight : 0
                    opacity: presenter.showStats ? 1 : 0
                    visible: opacity > 0
                    clip: true
                    Behavior on height { NumberAnimation { duration: 350; easing.type: Easing.InOutCubic } }
                    Behavior on opacity { NumberAnimation { duration: 350 } }

                    ConnectionStats {
                        id: stats
                        objectName: "connectionStats"
                        width: parent.width
                        duration: presenter.duration
                        download: presenter.download
                        upload: presenter.upload
                    }
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 22
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "lock"
                color: Theme.secondaryText
                size: 15
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("اتصال آمن ومشفّر")
                color: Theme.secondaryText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
