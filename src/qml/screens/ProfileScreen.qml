import QtQuick
import QtQuick.Layouts
import Zelmora

// The signed-in account: avatar, name and tier, the subscription's rows, and the sign-out row
// with its confirmation. The profile is loaded afresh on every visit.
Rectangle {
    id: screen
    objectName: "profileScreen"

    color: Theme.pageBackground

    function takeFocus() {
        topBar.backButton.forceActiveFocus()
    }

    ProfilePresenter {
        id: presenter
    }

    SignOutAction {
        id: signOut
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitledTopBar {
            id: topBar
            Layout.fillWidth: true
            title: qsTr("حسابي")
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            GoldSpinner {
                objectName: "profileSpinner"
                anchors.centerIn: parent
                visible: presenter.view === ProfilePresenter.Loading
                size: 40
            }

            FailureView {
                objectName: "profileFailure"
                anchors.centerIn: parent
                width: parent.width - 64
                visible: presenter.view === ProfilePresenter.Failure
                message: presenter.failureMessage
                onRetry: presenter.reload()
            }

            PageFlickable {
                id: body
                objectName: "profileBody"
                anchors.fill: parent
                visible: presenter.view === ProfilePresenter.Loaded
                contentWidth: width
                contentHeight: column.implicitHeight + 32
                boundsBehavior: Flickable.DragOverBounds
                clip: true

                Column {
                    id: column
                    width: body.width
                    spacing: 18

                    // Header on a soft gold-to-page gradient.
                    Item {
                        width: parent.width
                        height: header.implicitHeight + 40
                        GradientRect {
                            anchors.fill: parent
                            startColor: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.16)
                            endColor: Qt.rgba(Theme.pageBackground.r, Theme.pageBackground.g, Theme.pageBackground.b, 0)
                            start: Qt.point(0, -1)
                            end: Qt.point(0, 1)
                        }
                        Column {
                            id: header
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 20
                            spacing: 12
                            Item {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 88
                                height: 88
                                RadialGlow {
                                    anchors.centerIn: parent
                                    width: 150
                                    height: 150
                                    color: Theme.gold
                                    radius: 0.5
                                    positions: [0.55, 1]
                                    opacities: [0.3, 0]
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: width / 2
                                    color: Theme.surface
                                    border.width: 2
                                    border.color: Theme.gold
                                    Text {
                                        objectName: "avatarInitial"
                                        anchors.centerIn: parent
                                        text: presenter.initial
                                        color: Theme.gold
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 38
                                        font.weight: Font.Bold
                                    }
                                }
                            }
                            Text {
                                objectName: "profileUsername"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: presenter.username
                                color: Theme.text
                                font.family: Theme.fontFamily
                                font.pixelSize: 22
                                font.weight: Font.Bold
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Rectangle {
                                id: tierBadge
                                objectName: "tierBadge"
                                anchors.horizontalCenter: parent.horizontalCenter
                                readonly property color tone: presenter.premium ? Theme.gold : Theme.secondaryText
                                width: badgeRow.implicitWidth + 28
                                height: 32
                                radius: 16
                                color: presenter.premium ? Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.16)
                                                         : Qt.rgba(0.5, 0.5, 0.5, 0.16)
                                border.width: 1
                                border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.4)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: presenter.badgeText
                                Row {
                                    id: badgeRow
                                    anchors.centerIn: parent
                                    spacing: 8
                                    AppIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: presenter.premium ? "premium" : "person"
                                        color: tierBadge.tone
                                        size: 16
                                    }
                                    Text {
                                        objectName: "tierBadgeText"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: presenter.badgeText
                                        color: tierBadge.tone
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 14
                                        font.weight: Font.Bold
                                    }
                                }
                            }
                        }
                    }

                    Rectangle {
                        objectName: "subscriptionCard"
                        x: 18
                        width: parent.width - 36
                        height: rows.implicitHeight + 8
                        radius: 18
                        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.07)
                        border.width: 1
                        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.25)
                        Column {
                            id: rows
                            y: 4
                            width: parent.width
                            Repeater {
                                model: presenter.rows
                                delegate: Column {
                                    id: entry
                                    required property int index
                                    required property string icon
                                    required property string label
                                    required property string value
                                    width: parent.width
                                    Rectangle {
                                        visible: entry.index > 0
                                        x: 16
                                        width: parent.width - 32
                                        height: 1
                                        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.18)
                                    }
                                    InfoRow {
                                        objectName: "infoRow" + entry.index
                                        width: parent.width
                                        iconName: entry.icon
                                        label: entry.label
                                        value: entry.value
                                    }
                                }
                            }
                        }
                    }

                    ActionTile {
                        objectName: "settingsRow"
                        x: 18
                        width: parent.width - 36
                        framed: true
                        iconName: "settings"
                        label: presenter.settingsLabel
                        onActivated: NavigatorKey.navigator.push(Qt.resolvedUrl("SettingsScreen.qml"))
                    }

                    ActionTile {
                        objectName: "logoutRow"
                        x: 18
                        width: parent.width - 36
                        tone: Theme.failure
                        framed: true
                        iconName: "logout"
                        label: signOut.label
                        busy: signOut.running
                        onActivated: logoutDialog.open()
                    }
                }
            }

            PullToRefresh {
                flickable: body
                onTriggered: presenter.reload()
            }
        }
    }

    SignOutDialog {
        id: logoutDialog
        action: signOut
    }
}
