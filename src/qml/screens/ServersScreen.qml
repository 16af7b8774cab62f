import QtQuick
import QtQuick.Layouts
import Zelmora

// The catalogue grouped by location: the free-tier hint for free accounts, one card of tiles per
// location, locked servers refused with a notice. A pick closes the screen; the home screen's
// catalogue, which the presenter reads, carries the choice back.
Rectangle {
    id: screen
    objectName: "serversScreen"

    color: Theme.pageBackground

    ServerListPresenter {
        id: presenter
        onPicked: NavigatorKey.navigator.pop()
    }

    function takeFocus() {
        topBar.backButton.forceActiveFocus()
    }

    // F5 and Ctrl+R: the same as pulling the list down.
    function refresh() {
        presenter.reload()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitledTopBar {
            id: topBar
            Layout.fillWidth: true
            title: qsTr("اختر السيرفر")
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            GoldSpinner {
                objectName: "serversSpinner"
                anchors.centerIn: parent
                visible: presenter.view === ServerListPresenter.Loading
                size: 40
            }

            FailureView {
                objectName: "serversFailure"
                anchors.centerIn: parent
                width: parent.width - 64
                visible: presenter.view === ServerListPresenter.Failure
                message: presenter.failureMessage
                onRetry: presenter.reload()
            }

            PageFlickable {
                id: list
                objectName: "serversList"
                anchors.fill: parent
                visible: presenter.view === ServerListPresenter.List
                contentWidth: width
                contentHeight: content.implicitHeight + 32
                boundsBehavior: Flickable.DragOverBounds
                clip: true

                Column {
                    id: content
                    x: 18
                    y: 8
                    width: list.width - 36
                    spacing: 10

                    Rectangle {
                        objectName: "freeTierHint"
                        visible: presenter.showFreeTierHint
                        width: parent.width
                        height: hintText.implicitHeight + 28
                        radius: 16
                        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.12)
                        border.width: 1
                        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.35)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: hintText.text
                        AppIcon {
                            id: hintIcon
                            anchors.left: parent.left
                            anchors.leftMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            name: "premium"
                            color: Theme.gold
                            size: 22
                        }
                        Text {
                            id: hintText
                            anchors.left: hintIcon.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("السيرفرات المدفوعة تحتاج اشتراكاً مدفوعاً لفتحها")
                            color: Theme.gold
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignLeft
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                        }
                    }

                    Repeater {
                        model: presenter.groups
                        delegate: Column {
                            id: group
                            required property string title
                            required property string flag
                            required property ServerListModel servers
                            objectName: "serverGroup"
                            width: parent.width
                            spacing: 8
                            topPadding: 6

                            Row {
                                objectName: "groupHeader"
                                width: parent.width
                                spacing: 10
                                leftPadding: 4
                                Accessible.role: Accessible.Heading
                                Accessible.name: group.title
                                Flag {
                                    objectName: "groupFlag"
                                    anchors.verticalCenter: parent.verticalCenter
                                    flag: group.flag
                                    font.pixelSize: 20
                                }
                                Text {
                                    objectName: "groupTitle"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: group.title
                                    color: Theme.gold
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 16
                                    font.weight: Font.Bold
                                }
                            }

                            Rectangle {
                                width: parent.width
                                height: tiles.implicitHeight + 8
                                radius: 16
                                color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.9)
                                border.width: 1
                                border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.2)

                                Column {
                                    id: tiles
                                    y: 4
                                    width: parent.width
                                    Repeater {
                                        model: group.servers
                                        delegate: Column {
                                            id: entry
                                            // The tile's roles, as ServerTile reads them.
                                            required property var model
                                            required property string code
                                            required property int index
                                            width: parent.width
                                            Rectangle {
                                                // Between two neighbours only, indented at both ends.
                                                visible: entry.index > 0
                                                x: 16
                                                width: parent.width - 32
                                                height: 1
                                                color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.16)
                                            }
                                            ServerTile {
                                                objectName: "serverTile_" + entry.code
                                                width: parent.width
                                                server: entry.model
                                                onClicked: entry.model.selected = true
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            PullToRefresh {
                flickable: list
                onTriggered: presenter.reload()
            }
        }
    }
}
