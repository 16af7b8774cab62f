import QtQuick
import QtQuick.Layouts
import Zelmora

// The application: name, tagline, running version and a pending update, a short description,
// and the actions (legal documents, support, sharing, sign-out).
Rectangle {
    id: screen
    objectName: "aboutScreen"

    color: Theme.pageBackground

    AboutPresenter {
        id: presenter
    }
    Component.onCompleted: presenter.loadVersion()

    SignOutAction {
        id: signOut
    }

    function takeFocus() {
        topBar.backButton.forceActiveFocus()
    }

    function openLegal(document) {
        NavigatorKey.navigator.push(Qt.resolvedUrl("LegalScreen.qml"), { "document": document })
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitledTopBar {
            id: topBar
            Layout.fillWidth: true
            title: qsTr("حول التطبيق")
        }

        PageFlickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: page.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: page
                width: flick.width
                spacing: 16

                // Hero on a gold-to-page gradient.
                Item {
                    width: parent.width
                    height: hero.implicitHeight + 36
                    GradientRect {
                        anchors.fill: parent
                        startColor: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.18)
                        endColor: Qt.rgba(Theme.pageBackground.r, Theme.pageBackground.g, Theme.pageBackground.b, 0)
                        start: Qt.point(0, -1)
                        end: Qt.point(0, 1)
                    }
                    Column {
                        id: hero
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 16
                        spacing: 8
                        AppLogo {
                            anchors.horizontalCenter: parent.horizontalCenter
                            full: true
                            size: 140
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Zelmora VPN"
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 26
                            font.weight: Font.Bold
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("حماية. سرعة. خصوصية.")
                            color: Theme.secondaryText
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Rectangle {
                            objectName: "versionChip"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: versionRow.implicitWidth + 26
                            height: 32
                            radius: 16
                            color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.12)
                            border.width: 1
                            border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.35)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: presenter.versionChip
                            Row {
                                id: versionRow
                                anchors.centerIn: parent
                                spacing: 7
                                AppIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "verified"
                                    size: 16
                                }
                                Text {
                                    objectName: "versionText"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: presenter.versionChip
                                    color: Theme.gold
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                        IconTextButton {
                            objectName: "updateChip"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: presenter.showUpdate
                            label: presenter.updateText
                            iconName: "update"
                            tone: "#3DBE7A"
                            height: visible ? 38 : 0
                            background: Rectangle {
                                radius: 19
                                color: Qt.rgba(0.24, 0.745, 0.478, 0.14)
                                border.width: 1
                                border.color: Qt.rgba(0.24, 0.745, 0.478, 0.5)
                            }
                            onClicked: presenter.openUpdate()
                        }
                    }
                }

                Rectangle {
                    x: 18
                    width: parent.width - 36
                    height: description.implicitHeight + 32
                    radius: 18
                    color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.07)
                    border.width: 1
                    border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.22)
                    Rectangle {
                        id: infoBox
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.top: parent.top
                        anchors.topMargin: 16
                        width: 36
                        height: 36
                        radius: 10
                        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.16)
                        AppIcon {
                            anchors.centerIn: parent
                            name: "info"
                            size: 19
                        }
                    }
                    Text {
                        id: description
                        anchors.left: infoBox.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.top: parent.top
                        anchors.topMargin: 16
                        text: qsTr("تطبيق Zelmora VPN يمنحك تجربة تصفّح آمنة ومجهولة الهوية، مدعوماً بأحدث تقنيات التشفير وبروتوكول WireGuard للحصول على سرعة فائقة وحماية متقدمة في كل اتصال.")
                        color: Theme.secondaryText
                        wrapMode: Text.WordWrap
                        lineHeight: 1.3
                        horizontalAlignment: Text.AlignLeft
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Rectangle {
                    x: 18
                    width: parent.width - 36
                    height: actions.implicitHeight + 8
                    radius: 18
                    color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.07)
                    border.width: 1
                    border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.22)
                    Column {
                        id: actions
                        y: 4
                        width: parent.width
                        ActionTile {
                            objectName: "privacyTile"
                            width: parent.width
                            iconName: "shield"
                            label: qsTr("سياسة الخصوصية")
                            onActivated: screen.openLegal(LegalPage.PrivacyPolicy)
                        }
                        TileDivider {}
                        ActionTile {
                            objectName: "termsTile"
                            width: parent.width
                            iconName: "document"
                            label: qsTr("شروط الاستخدام")
                            onActivated: screen.openLegal(LegalPage.TermsOfUse)
                        }
                        TileDivider {}
                        ActionTile {
                            objectName: "supportTile"
                            width: parent.width
                            iconName: "support"
                            label: qsTr("تواصل ودعم")
                            onActivated: presenter.contactSupport()
                        }
                        TileDivider {}
                        ActionTile {
                            objectName: "shareTile"
                            width: parent.width
                            iconName: "share"
                            label: qsTr("شارك التطبيق")
                            onActivated: presenter.share()
                        }
                        TileDivider {}
                        ActionTile {
                            objectName: "logoutTile"
                            width: parent.width
                            iconName: "logout"
                            label: signOut.label
                            busy: signOut.running
                            onActivated: logoutDialog.open()
                        }
                    }
                }

                Text {
                    objectName: "rightsLine"
                    anchors.horizontalCenter: parent.horizontalCenter
                    // It opens with Latin letters: the leading right-to-left mark keeps the line
                    // right to left, so the final full stop ends the Arabic sentence.
                    text: qsTr("\u200F© Zelmora VPN. جميع الحقوق محفوظة.")
                    color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.7)
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    SignOutDialog {
        id: logoutDialog
        action: signOut
    }
}
