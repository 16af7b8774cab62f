import QtQuick
import QtQuick.Layouts
import Zelmora

// The client's choices on this computer, one switch per row; the presenter reads and stores
// them.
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
                            required property var modelData
                            required property int index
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
                                readonly property var value: presenter.values[entry.modelData.key] // qmllint disable unqualified
                                objectName: "setting_" + entry.modelData.key
                                width: parent.width
                                title: entry.modelData.title
                                hint: entry.modelData.hint
                                checkedOn: value.checked
                                enabled: value.enabled
                                onToggled: presenter.change(entry.modelData.key, !value.checked) // qmllint disable unqualified
                            }
                        }
                    }
                }
            }
        }
    }
}
