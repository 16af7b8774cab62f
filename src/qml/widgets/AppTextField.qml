import QtQuick
import QtQuick.Layouts
import Zelmora

// A form field: gold start icon, a label that floats (and turns gold, even on an error) once the
// field is focused or filled, a dark translucent fill with a faint gold border (stronger when
// focused, red on an error) and the validator's message beneath in red. The surrounding form
// validates through validate(); after the user's first edit the field re-validates on every
// change.
FocusScope {
    id: field

    property string label
    property string hint
    property string iconName
    property bool obscure: false
    property int keyboardHints: Qt.ImhNone
    // What the return key means here (Qt.EnterKeyNext or Qt.EnterKeyDone), as an on-screen
    // keyboard labels it; submitted() reports the key either way.
    property int textInputAction: Qt.EnterKeyNext
    // function(text) → the message to show, or an empty text / undefined when the text is fine.
    property var validator: null
    // Qt.LeftToRight or Qt.RightToLeft; -1 follows the interface's right-to-left direction.
    property int textDirection: -1
    property alias text: input.text
    property bool showErrors: false
    default property alias suffix: suffixArea.data

    readonly property alias input: input
    readonly property bool floating: input.activeFocus || input.text.length > 0
    readonly property string errorText: {
        if (!showErrors || typeof validator !== "function")
            return ""
        const message = validator(input.text)
        return message ? message : ""
    }
    readonly property bool leftToRight: textDirection === Qt.LeftToRight

    signal submitted()
    signal edited(string text)

    function validate() {
        showErrors = true
        return errorText.length === 0
    }

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 6

        Rectangle {
            id: box
            objectName: field.objectName.length > 0 ? field.objectName + "Box" : ""
            width: parent.width
            height: 60
            // The box carries the label for assistive technology: a password input never
            // exposes a name of its own once it is marked as a password edit.
            Accessible.role: Accessible.Grouping
            Accessible.name: field.label
            radius: 14
            color: field.enabled ? Qt.rgba(0, 0, 0, 0.24) : Qt.rgba(0, 0, 0, 0.14)
            border.width: input.activeFocus || field.errorText.length > 0 ? 1.6 : 1
            border.color: field.errorText.length > 0 ? Theme.failure
                        : input.activeFocus ? Theme.gold
                        : Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, field.enabled ? 0.32 : 0.14)
            Behavior on border.color { ColorAnimation { duration: 150 } }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.IBeamCursor
                onPressed: (mouse) => { input.forceActiveFocus(); mouse.accepted = false }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 12

                AppIcon {
                    Layout.alignment: Qt.AlignVCenter
                    visible: field.iconName.length > 0
                    name: field.iconName
                    color: Theme.gold
                    opacity: field.enabled ? 1 : 0.5
                    size: 22
                }

                Item {
                    id: textArea
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Text {
                        id: labelText
                        anchors.left: parent.left
                        anchors.right: parent.right
                        y: field.floating ? 9 : (parent.height - height) / 2
                        text: field.label
                        color: field.floating ? Theme.gold : Theme.secondaryText
                        opacity: field.enabled ? 1 : 0.6
                        font.family: Theme.fontFamily
                        font.pixelSize: field.floating ? 12 : 15
                        elide: Text.ElideRight
                        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                        Behavior on font.pixelSize { NumberAnimation { duration: 150 } }
                    }

                    Text {
                        anchors.fill: input
                        visible: input.activeFocus && input.text.length === 0
                        text: field.hint
                        color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.55)
                        font: input.font
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: input.horizontalAlignment
                        LayoutMirroring.enabled: false
                        Accessible.ignored: true
                    }

                    TextInput {
                        id: input
                        objectName: field.objectName.length > 0 ? field.objectName + "Input" : ""
                        anchors.left: parent.left
                        anchors.right: parent.right
                        y: 27
                        height: 24
                        focus: true
                        // The input itself is the Tab stop, so Shift+Tab leaves the field too.
                        activeFocusOnTab: true
                        EnterKey.type: field.textInputAction
                        enabled: field.enabled
                        // The field's own direction decides alignment, not the interface's.
                        LayoutMirroring.enabled: false
                        horizontalAlignment: field.leftToRight ? TextInput.AlignLeft : TextInput.AlignRight
                        verticalAlignment: TextInput.AlignVCenter
                        color: field.enabled ? Theme.text : Qt.rgba(1, 1, 1, 0.55)
                        selectionColor: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.5)
                        selectedTextColor: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        clip: true
                        echoMode: field.obscure ? TextInput.Password : TextInput.Normal
                        passwordCharacter: "•"
                        inputMethodHints: field.obscure
                            ? (Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
                            : field.keyboardHints
                        opacity: field.floating ? 1 : 0
                        // What the input's accessible interface (TextInputAccessible) reads: only
                        // the shown text, masked while hidden. The role here only keeps the
                        // toolkit's own text-change reports, which carry the clear text, from
                        // being sent.
                        InputReading.name: field.label
                        InputReading.description: field.errorText
                        InputReading.shownText: displayText
                        InputReading.hidden: echoMode !== TextInput.Normal
                        Accessible.role: Accessible.Client

                        onTextEdited: {
                            field.showErrors = true
                            field.edited(text)
                        }
                        Keys.onReturnPressed: field.submitted()
                        Keys.onEnterPressed: field.submitted()
                    }
                }

                Item {
                    id: suffixArea
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: childrenRect.width
                    implicitHeight: childrenRect.height
                    visible: children.length > 0
                }
            }
        }

        Text {
            objectName: field.objectName.length > 0 ? field.objectName + "Error" : ""
            width: parent.width
            leftPadding: 6
            rightPadding: 6
            visible: field.errorText.length > 0
            text: field.errorText
            color: Theme.failure
            font.family: Theme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
