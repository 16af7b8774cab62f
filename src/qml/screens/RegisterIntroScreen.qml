import QtQuick
import QtQuick.Layouts
import Zelmora

// The way to a new account through the Telegram registration bot.
GradientBackground {
    objectName: "registerIntroScreen"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TransparentBackAppBar { Layout.fillWidth: true }
        Item { Layout.fillHeight: true }
    }
}
