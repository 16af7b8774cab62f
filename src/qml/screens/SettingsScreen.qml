import QtQuick
import QtQuick.Layouts
import Zelmora

// The client's choices on this computer, one switch per row, and the DNS servers with their
// form; the presenters read and store them.
Rectangle {
    id: screen
    objectName: "settingsScreen"

    color: Theme.pageBackground

    function takeFocus() {
        topBar.backButton.forceActiveFocus()
    }

    SettingsPresenter {
        id: presenter
    }

    DnsSettingsPresenter {
        id: dns
    }

    function saveDns() {
        // Every field shows its own message; the presenter decides and stores.
        for (const field of [dnsFirst, dnsSecond, dnsThird])
            field.validate()
        if (dns.save([dnsFirst.text, dnsSecond.text, dnsThird.text]))
            for (const field of [dnsFirst, dnsSecond, dnsThird])
                field.showErrors = false
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitledTopBar {
            id: topBar
            Layout.fillWidth: true
            title: presenter.title
        }

        PageFlickable {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: card.height + 36
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Rectangle {
                id: card
                objectName: "settingsCard"
                x: 18
                y: 12
                width: body.width - 36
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
                            required property var model
                            required property int index
                            required property string key
                            required property string title
                            required property string hint
                            required property bool checkedOn
                            required property bool changeable
                            width: parent.width
                            Rectangle {
                                visible: entry.index > 0
                                x: 16
                                width: parent.width - 32
                                height: 1
                                color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.18)
                            }
                            SettingSwitch {
                                // The rows stay; only their values follow the presenter, so a
                                // change keeps the row (and its keyboard focus) where it is.
                                objectName: "setting_" + entry.key
                                width: parent.width
                                title: entry.title
                                hint: entry.hint
                                checkedOn: entry.checkedOn
                                enabled: entry.changeable
                                onToggled: entry.model.checkedOn = !entry.checkedOn
                            }
                        }
                    }

                    Rectangle {
                        x: 16
                        width: parent.width - 32
                        height: 1
                        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.18)
                    }
                    SettingSwitch {
                        objectName: "setting_dns_servers"
                        width: parent.width
                        title: dns.title
                        hint: dns.summary
                        checkedOn: dns.ownServers
                        enabled: dns.available
                        onToggled: dns.ownServers ? dns.useServerDns() : dns.useOwnDns()
                    }
                    Column {
                        id: dnsForm
                        objectName: "dnsForm"
                        visible: dns.ownServers
                        x: 16
                        width: parent.width - 32
                        spacing: 12
                        bottomPadding: 12
                        AppTextField {
                            id: dnsFirst
                            objectName: "dnsField0"
                            width: parent.width
                            label: dns.fieldLabels[0]
                            hint: "1.1.1.1"
                            iconName: "shield"
                            text: dns.entries[0]
                            textDirection: Qt.LeftToRight
                            keyboardHints: Qt.ImhPreferNumbers | Qt.ImhNoPredictiveText
                            validator: (text) => dns.errorFor(0, [text, dnsSecond.text, dnsThird.text])
                            onSubmitted: dnsSecond.input.forceActiveFocus()
                        }
                        AppTextField {
                            id: dnsSecond
                            objectName: "dnsField1"
                            width: parent.width
                            label: dns.fieldLabels[1]
                            hint: "9.9.9.9"
                            iconName: "shield"
                            text: dns.entries[1]
                            textDirection: Qt.LeftToRight
                            keyboardHints: Qt.ImhPreferNumbers | Qt.ImhNoPredictiveText
                            validator: (text) => dns.errorFor(1, [dnsFirst.text, text, dnsThird.text])
                            onSubmitted: dnsThird.input.forceActiveFocus()
                        }
                        AppTextField {
                            id: dnsThird
                            objectName: "dnsField2"
                            width: parent.width
                            label: dns.fieldLabels[2]
                            hint: "2606:4700:4700::1111"
                            iconName: "shield"
                            text: dns.entries[2]
                            textDirection: Qt.LeftToRight
                            textInputAction: Qt.EnterKeyDone
                            keyboardHints: Qt.ImhPreferNumbers | Qt.ImhNoPredictiveText
                            validator: (text) => dns.errorFor(2, [dnsFirst.text, dnsSecond.text, text])
                            onSubmitted: screen.saveDns()
                        }
                        PrimaryButton {
                            objectName: "dnsSaveButton"
                            width: parent.width
                            label: dns.saveLabel
                            onTriggered: screen.saveDns()
                        }
                    }
                }
            }
        }
    }
}
