import QtQuick
import QtQuick.Layouts
import Zelmora

// The account form opened by a registration link from the bot: names prefilled from Telegram,
// user name, mobile number and password twice. Local rules show as the user types; the
// backend's field texts stay under their fields until those are edited.
GradientBackground {
    id: screen
    objectName: "registerScreen"

    // From the registration link: the one-time key to submit and the names for prefilling.
    property string registrationKey
    property string firstName
    property string lastName

    property bool passwordHidden: true
    property bool confirmHidden: true

    readonly property bool busy: form.busy
    readonly property var fields: [lastNameField, firstNameField, usernameField, phoneField, passwordField, confirmField]

    glowColor: "#C4AE62"

    function validateAll() {
        let valid = true
        for (const field of fields)
            valid = field.validate() && valid
        return valid
    }

    // The first empty field, or the submit button once every field is filled.
    function takeFocus() {
        const empty = fields.find(field => field.text.length === 0)
        if (empty)
            empty.forceActiveFocus()
        else
            submitButton.forceActiveFocus()
    }

    function submit() {
        if (busy)
            return
        flick.forceActiveFocus()
        validateAll()
        form.submit(lastNameField.text, firstNameField.text, usernameField.text, phoneField.text,
                    passwordField.text, confirmField.text)
    }

    function edited(field) {
        if (form.edit(field, passwordField.text, confirmField.text))
            validateAll()
    }

    AccountFormPresenter {
        id: form
        registrationKey: screen.registrationKey
        onFieldsRefused: screen.validateAll()
        onFailureDialogRequested: (text) => {
            errorDialog.body = text
            errorDialog.open()
        }
        onSuccessDialogRequested: successDialog.open()
        onBackToStart: NavigatorKey.navigator.pop(null)
        onSignInOffered: (notice) => NavigatorKey.navigator.push(Qt.resolvedUrl("LoginScreen.qml"), { "message": notice })
    }

    PageFlickable {
        mainControl: submitButton
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onDraggingChanged: if (dragging) flick.forceActiveFocus()

        ColumnLayout {
            id: page
            width: flick.width
            spacing: 0

            TransparentBackAppBar { Layout.fillWidth: true }

            AppLogo {
                Layout.alignment: Qt.AlignHCenter
                full: true
                size: 110
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                text: qsTr("أكمل بيانات حسابك")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                text: qsTr("تم توثيق حساب تيليجرام، بقي اختيار اسم مستخدم وكلمة مرور")
                color: Theme.secondaryText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.fontFamily
                font.pixelSize: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Rectangle {
                objectName: "registerCard"
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                implicitHeight: formColumn.implicitHeight + 44
                radius: 22
                color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.82)
                border.width: 1
                border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.24)

                ColumnLayout {
                    id: formColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 18
                    anchors.topMargin: 22
                    spacing: 12

                    Text {
                        Layout.fillWidth: true
                        text: qsTr("إنشاء حساب")
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 19
                        font.weight: Font.Bold
                        horizontalAlignment: Text.AlignLeft
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        AppTextField {
                            id: lastNameField
                            objectName: "lastNameField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            label: qsTr("الكنية")
                            hint: qsTr("الكنية")
                            iconName: "person-outline"
                            text: screen.lastName
                            keyboardHints: Qt.ImhNoPredictiveText
                            textDirection: TextDirection.of(text, Qt.RightToLeft)
                            enabled: !screen.busy
                            validator: (value) => { form.serverTextsRevision; return form.messageFor(AccountFormPresenter.LastName, value) }
                            onEdited: screen.edited(AccountFormPresenter.LastName)
                            onSubmitted: firstNameField.input.forceActiveFocus()
                        }
                        AppTextField {
                            id: firstNameField
                            objectName: "firstNameField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            label: qsTr("الاسم")
                            hint: qsTr("الاسم")
                            iconName: "person-outline"
                            text: screen.firstName
                            keyboardHints: Qt.ImhNoPredictiveText
                            textDirection: TextDirection.of(text, Qt.RightToLeft)
                            enabled: !screen.busy
                            validator: (value) => { form.serverTextsRevision; return form.messageFor(AccountFormPresenter.FirstName, value) }
                            onEdited: screen.edited(AccountFormPresenter.FirstName)
                            onSubmitted: usernameField.input.forceActiveFocus()
                        }
                    }

                    AppTextField {
                        id: usernameField
                        objectName: "usernameField"
                        Layout.fillWidth: true
                        label: qsTr("اسم المستخدم")
                        hint: "username"
                        iconName: "at-sign"
                        keyboardHints: Qt.ImhNoAutoUppercase | Qt.ImhPreferLatin
                        textDirection: TextDirection.of(text, Qt.LeftToRight)
                        enabled: !screen.busy
                        validator: (value) => { form.serverTextsRevision; return form.messageFor(AccountFormPresenter.Username, value) }
                        onEdited: screen.edited(AccountFormPresenter.Username)
                        onSubmitted: phoneField.input.forceActiveFocus()
                    }

                    AppTextField {
                        id: phoneField
                        objectName: "phoneField"
                        Layout.fillWidth: true
                        label: qsTr("رقم الموبايل")
                        hint: "09xxxxxxxx"
                        iconName: "phone"
                        keyboardHints: Qt.ImhDialableCharactersOnly
                        textDirection: Qt.LeftToRight
                        enabled: !screen.busy
                        validator: (value) => { form.serverTextsRevision; return form.messageFor(AccountFormPresenter.PhoneNumber, value) }
                        onEdited: screen.edited(AccountFormPresenter.PhoneNumber)
                        onSubmitted: passwordField.input.forceActiveFocus()
                    }

                    AppTextField {
                        id: passwordField
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        label: qsTr("كلمة المرور")
                        hint: "••••••••"
                        iconName: "lock"
                        obscure: screen.passwordHidden
                        textDirection: Qt.LeftToRight
                        enabled: !screen.busy
                        validator: (value) => { form.serverTextsRevision; return form.messageFor(AccountFormPresenter.Password, value) }
                        onEdited: screen.edited(AccountFormPresenter.Password)
                        onSubmitted: confirmField.input.forceActiveFocus()

                        VisibilityToggle {
                            objectName: "passwordVisibilityButton"
                            visible: passwordField.text.length > 0
                            hidden: screen.passwordHidden
                            enabled: !screen.busy
                            onClicked: screen.passwordHidden = !screen.passwordHidden
                        }
                    }

                    AppTextField {
                        id: confirmField
                        objectName: "confirmField"
                        Layout.fillWidth: true
                        label: qsTr("تأكيد كلمة المرور")
                        hint: "••••••••"
                        iconName: "lock-reset"
                        obscure: screen.confirmHidden
                        textDirection: Qt.LeftToRight
                        textInputAction: Qt.EnterKeyDone
                        enabled: !screen.busy
                        validator: (value) => form.messageFor(AccountFormPresenter.Confirm, value, passwordField.text)
                        onEdited: screen.edited(AccountFormPresenter.Confirm)
                        onSubmitted: screen.submit()

                        VisibilityToggle {
                            objectName: "confirmVisibilityButton"
                            visible: confirmField.text.length > 0
                            hidden: screen.confirmHidden
                            enabled: !screen.busy
                            onClicked: screen.confirmHidden = !screen.confirmHidden
                        }
                    }

                    PrimaryButton {
                        id: submitButton
                        objectName: "registerSubmitButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        label: qsTr("إنشاء حساب")
                        iconName: "person-add"
                        loading: screen.busy
                        onTriggered: screen.submit()
                    }
                }
            }
        }
    }

    MessageDialog {
        id: errorDialog
        objectName: "registerErrorDialog"
        title: qsTr("تعذّر إنشاء الحساب")
        primaryLabel: qsTr("موافق")
    }

    MessageDialog {
        id: successDialog
        objectName: "registerSuccessDialog"
        title: qsTr("تم إنشاء الحساب")
        body: qsTr("تم إنشاء حسابك بنجاح. سجّل دخولك الآن للبدء.")
        primaryLabel: qsTr("موافق")
        dismissible: false
        onAnswered: form.acknowledgeSuccess()
    }
}
