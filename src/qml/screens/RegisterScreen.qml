import QtQuick
import QtQuick.Layouts
import Zelmora

// The account form opened by a registration link from the bot.
GradientBackground {
    objectName: "registerScreen"

    // The registration link the route carried (opaque to the view) and its names for prefilling.
    property var link: null
    property string firstName
    property string lastName

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TransparentBackAppBar { Layout.fillWidth: true }
        Item { Layout.fillHeight: true }
    }
}
