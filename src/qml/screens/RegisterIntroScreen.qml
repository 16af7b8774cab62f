import QtQuick
import QtQuick.Layouts
import Zelmora

// The way to a new account through the Telegram registration bot: what will happen, the button
// that fetches the bot's link and opens it in Telegram, and the way back to sign-in.
GradientBackground {
    id: screen
    objectName: "registerIntroScreen"

    glowColor: "#C4AE62"

    readonly property bool loading: presenter.loading

    function takeFocus() {
        telegramButton.forceActiveFocus()
    }

    RegisterIntroPresenter {
        id: presenter
    }

    PageFlickable {
        mainControl: telegramButton
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, page.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: page
            width: flick.width
            height: flick.contentHeight
            spacing: 0

            TransparentBackAppBar { Layout.fillWidth: true }

            AppLogo {
                Layout.alignment: Qt.AlignHCenter
                full: true
                size: 130
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 14
                text: qsTr("إنشاء حساب جديد")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 26
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Rectangle {
                objectName: "instructionsCard"
                Layout.fillWidth: true
                Layout.topMargin: 22
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                implicitHeight: steps.implicitHeight + 44
                radius: 22
                color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.28)

                Column {
                    id: steps
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 20
                    anchors.topMargin: 22
                    spacing: 14

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64
                        height: 64
                        radius: 32
                        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.16)
                        border.width: 1
                        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.5)
                        AppIcon {
                            anchors.centerIn: parent
                            name: "telegram"
                            size: 32
                        }
                    }

                    Repeater {
                        model: [
                            qsTr("لإنشاء حساب نستخدم حساب تيليجرام الخاص بك لتوثيق هويتك"),
                            qsTr("اضغط على الزر أدناه لفتح بوت التسجيل في تيليجرام ثم اضغط Start"),
                            qsTr("سيرسل لك البوت رابطاً يعيدك إلى التطبيق لإكمال بياناتك")
                        ]
                        delegate: Item {
                            id: step
                            required property string modelData
                            required property int index
                            width: parent.width
                            height: Math.max(28, stepText.implicitHeight)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: (index + 1) + ". " + modelData
                            Rectangle {
                                id: disc
                                anchors.left: parent.left
                                y: 0
                                width: 28
                                height: 28
                                radius: 14
                                color: Theme.gold
                                Text {
                                    anchors.centerIn: parent
                                    text: step.index + 1
                                    color: Theme.pageBackground
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 14
                                    font.weight: Font.Bold
                                }
                            }
                            Text {
                                id: stepText
                                anchors.left: disc.right
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                y: 3
                                text: step.modelData
                                color: Theme.text
                                wrapMode: Text.WordWrap
                                lineHeight: 1.25
                                horizontalAlignment: Text.AlignLeft
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                            }
                        }
                    }
                }
            }

            PrimaryButton {
                id: telegramButton
                objectName: "telegramButton"
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                label: qsTr("المتابعة عبر تيليجرام")
                iconName: "telegram"
                loading: screen.loading
                onTriggered: presenter.requestLink()
            }

            Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

            Row {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 24
                spacing: 2
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("لديك حساب بالفعل؟")
                    color: Theme.secondaryText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                LinkButton {
                    objectName: "introLoginButton"
                    anchors.verticalCenter: parent.verticalCenter
                    label: qsTr("تسجيل الدخول")
                    enabled: !screen.loading
                    onClicked: NavigatorKey.navigator.replace(Qt.resolvedUrl("LoginScreen.qml"))
                }
            }
        }
    }
}
