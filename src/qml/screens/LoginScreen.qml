import QtQuick
import QtQuick.Layouts
import Zelmora

// Sign-in: user name and password (both left to right), checked as the user types once a field
// has been touched; while a login runs every control is inert and the button spins. What a
// submit and its outcome mean is the presenter's.
GradientBackground {
    id: screen
    objectName: "loginScreen"

    // A gold notice to show on arrival (e.g. after creating an account).
    property string message
    property bool obscure: true

    readonly property bool busy: presenter.busy

    // The first empty field, or the sign-in button once both are filled.
    function takeFocus() {
        if (usernameField.text.length === 0)
            usernameField.forceActiveFocus()
        else if (passwordField.text.length === 0)
            passwordField.forceActiveFocus()
        else
            submitButton.forceActiveFocus()
    }

    function submit() {
        if (busy)
            return
        flick.forceActiveFocus()
        usernameField.validate()
        passwordField.validate()
        presenter.submit(usernameField.text, passwordField.text)
    }

    LoginPresenter {
        id: presenter
    }

    // Once the screen is up.
    Timer {
        id: arrivalNotice
        interval: 0
        onTriggered: presenter.showArrivalNotice(screen.message)
    }
    Component.onCompleted: arrivalNotice.start()

    PageFlickable {
        mainControl: submitButton
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, page.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        activeFocusOnTab: false
        // Dragging the page puts the keyboard away.
        onDraggingChanged: if (dragging) flick.forceActiveFocus()

        ColumnLayout {
            id: page
            width: flick.width
            height: flick.contentHeight
            spacing: 0

            TransparentBackAppBar {
                Layout.fillWidth: true
            }

            AppLogo {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                full: true
                size: 104
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                text: qsTr("مرحباً بك")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 28
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                text: qsTr("سجّل دخولك للاستمتاع باتصال آمن وسريع")
                color: Theme.secondaryText
                font.family: Theme.fontFamily
                font.pixelSize: 15
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Rectangle {
                id: card
                objectName: "loginCard"
                Layout.fillWidth: true
                Layout.topMargin: 26
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                implicitHeight: form.implicitHeight + 48
                radius: 24
                color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.82)
                border.width: 1
                border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.22)

                ColumnLayout {
                    id: form
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 22
                    anchors.topMargin: 24
                    spacing: 14

                    Text {
                        Layout.fillWidth: true
                        text: qsTr("تسجيل الدخول")
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }

                    AppTextField {
                        id: usernameField
                        objectName: "usernameField"
                        Layout.fillWidth: true
                        label: qsTr("اسم المستخدم")
                        hint: "username"
                        iconName: "person"
                        keyboardHints: Qt.ImhNoAutoUppercase | Qt.ImhPreferLatin
                        textInputAction: Qt.EnterKeyNext
                        textDirection: Qt.LeftToRight
                        enabled: !screen.busy
                        validator: (text) => presenter.messageFor(LoginPresenter.Username, text)
                        onSubmitted: passwordField.input.forceActiveFocus()
                    }

                    AppTextField {
                        id: passwordField
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        label: qsTr("كلمة المرور")
                        hint: "••••••••"
                        iconName: "lock"
                        obscure: screen.obscure
                        textInputAction: Qt.EnterKeyDone
                        textDirection: Qt.LeftToRight
                        enabled: !screen.busy
                        validator: (text) => presenter.messageFor(LoginPresenter.Password, text)
                        onSubmitted: screen.submit()

                        VisibilityToggle {
                            id: visibilityButton
                            objectName: "passwordVisibilityButton"
                            hidden: screen.obscure
                            iconSize: 21
                            enabled: !screen.busy
                            onClicked: screen.obscure = !screen.obscure
                        }
                    }

                    LinkButton {
                        objectName: "forgotPasswordButton"
                        // The end of the line: layouts mirror alignment, so "right" lands on the
                        // left edge of this right-to-left form.
                        Layout.alignment: Qt.AlignRight
                        Layout.topMargin: -6
                        label: qsTr("نسيت كلمة المرور؟")
                        enabled: !screen.busy
                        onClicked: Links.openForgotPassword()
                    }

                    PrimaryButton {
                        id: submitButton
                        objectName: "loginSubmitButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 2
                        label: qsTr("تسجيل دخول")
                        iconName: "login"
                        loading: screen.busy
                        onTriggered: screen.submit()
                    }
                }
            }

            Item { Layout.fillHeight: true; Layout.minimumHeight: 24 }

            Row {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 26
                spacing: 2
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("ليس لديك حساب؟")
                    color: Theme.secondaryText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                LinkButton {
                    objectName: "signUpButton"
                    anchors.verticalCenter: parent.verticalCenter
                    label: qsTr("إنشاء حساب")
                    enabled: !screen.busy
                    onClicked: NavigatorKey.navigator.replace(Qt.resolvedUrl("RegisterIntroScreen.qml"))
                }
            }
        }
    }
}
