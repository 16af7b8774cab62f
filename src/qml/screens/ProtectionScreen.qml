import QtQuick
import Zelmora

// What protects the connection now, read from the system while this screen is on view: each
// check with its result, and the leak self-test on demand.
Rectangle {
    id: screen
    objectName: "protectionScreen"

    color: Theme.pageBackground

    ProtectionPresenter {
        id: presenter
        // Read again every few seconds only while the user can see it.
        watching: screen.visible
                  && screen.Window.visibility !== Window.Minimized
                  && screen.Window.visibility !== Window.Hidden
    }

    function takeFocus() {
        topBar.backButton.forceActiveFocus()
    }

    component ResultLine: Item {
        id: line
        required property string title
        required property string detail
        required property string resultWord
        required property color tone
        required property string accessibleName

        width: parent ? parent.width : 0
        implicitHeight: Math.max(56, texts.implicitHeight + 22)
        Accessible.role: Accessible.StaticText
        Accessible.name: accessibleName

        Rectangle {
            id: dot
            anchors.left: parent.left
            anchors.leftMargin: 16
            y: 19
            width: 10
            height: 10
            radius: 5
            color: line.tone
        }
        Column {
            id: texts
            anchors.left: dot.right
            anchors.leftMargin: 12
            anchors.right: word.left
            anchors.rightMargin: 8
            y: 11
            spacing: 3
            Text {
                width: parent.width
                text: line.title
                color: Theme.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: line.detail
                color: Theme.secondaryText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        Text {
            id: word
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 12
            text: line.resultWord
            color: line.tone
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
    }

    component Card: Rectangle {
        default property alias content: rows.data
        width: parent ? parent.width - 36 : 0
        x: 18
        height: rows.implicitHeight + 8
        radius: 18
        color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.07)
        border.width: 1
        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.25)
        Column {
            id: rows
            y: 4
            width: parent.width
        }
    }

    Column {
        anchors.fill: parent

        TitledTopBar {
            id: topBar
            width: parent.width
            title: presenter.title
        }

        PageFlickable {
            id: body
            width: parent.width
            height: parent.height - topBar.height
            contentWidth: width
            contentHeight: page.implicitHeight + 36
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: page
                y: 8
                width: body.width
                spacing: 14

                Text {
                    objectName: "protectionIntro"
                    x: 22
                    width: parent.width - 44
                    text: presenter.intro
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Card {
                    objectName: "protectionChecks"
                    visible: checkLines.count > 0
                    Repeater {
                        id: checkLines
                        model: presenter.checks
                        delegate: ResultLine {
                            objectName: "protectionCheck_" + index
                            required property int index
                        }
                    }
                }

                Text {
                    x: 22
                    width: parent.width - 44
                    text: presenter.selfTestTitle
                    color: Theme.text
                    horizontalAlignment: Text.AlignLeft
                    font.family: Theme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    x: 22
                    width: parent.width - 44
                    text: presenter.selfTestIntro
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                PrimaryButton {
                    id: selfTestButton
                    objectName: "selfTestButton"
                    x: 18
                    width: parent.width - 36
                    label: presenter.selfTestButton
                    iconName: "shield"
                    loading: presenter.selfTestRunning
                    enabled: presenter.selfTestEnabled
                    onTriggered: presenter.runSelfTest()
                }

                Text {
                    objectName: "selfTestSummary"
                    x: 22
                    width: parent.width - 44
                    visible: text.length > 0
                    text: presenter.selfTestSummary
                    color: presenter.selfTestColor
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Card {
                    objectName: "selfTestProbes"
                    visible: probeLines.count > 0
                    Repeater {
                        id: probeLines
                        model: presenter.probes
                        delegate: ResultLine {
                            objectName: "selfTestProbe_" + index
                            required property int index
                        }
                    }
                }
            }
        }
    }
}
