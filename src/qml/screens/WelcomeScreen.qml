import QtQuick
import QtQuick.Layouts
import Zelmora

// The first screen of a signed-out user: the logo and a line about the service above, the way
// in (sign in) and the way to an account (via Telegram) below.
GradientBackground {
    id: welcome
    objectName: "welcomeScreen"

    // Shown once as a gold notice, e.g. after a session expired.
    property string message

    function takeFocus() {
        loginButton.forceActiveFocus()
    }

    // Once the screen is up.
    Timer {
        id: arrivalNotice
        interval: 0
        onTriggered: Notices.showInfo(welcome.message)
    }
    Component.onCompleted: {
        if (message.length > 0)
            arrivalNotice.start()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 48
        anchors.bottomMargin: 40
        spacing: 0

        Item { Layout.fillHeight: true; Layout.preferredHeight: 1 }

        AppLogo {
            Layout.alignment: Qt.AlignHCenter
            full: true
            size: 168
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 26
            text: "Zelmora VPN"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 32
            font.weight: Font.Bold
            font.letterSpacing: 0.5
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: qsTr("اتصال آمن وسريع، سجّل دخولك أو أنشئ حساباً جديداً")
            color: Theme.secondaryText
            font.family: Theme.fontFamily
            font.pixelSize: 16
            lineHeight: 1.3
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item { Layout.fillHeight: true; Layout.preferredHeight: 1.4 }

        PrimaryButton {
            id: loginButton
            objectName: "welcomeLoginButton"
            Layout.fillWidth: true
            label: qsTr("تسجيل الدخول")
            iconName: "login"
            onTriggered: NavigatorKey.navigator.push(Qt.resolvedUrl("LoginScreen.qml"))
        }
        SecondaryButton {
            objectName: "welcomeRegisterButton"
            Layout.fillWidth: true
            Layout.topMargin: 14
            label: qsTr("إنشاء حساب جديد")
            iconName: "telegram"
            onClicked: NavigatorKey.navigator.push(Qt.resolvedUrl("RegisterIntroScreen.qml"))
        }
    }
}
