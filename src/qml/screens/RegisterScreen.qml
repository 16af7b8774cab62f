import QtQuick
import QtQuick.Layouts
import Zelmora

// The account form opened by a registration link from the bot.
GradientBackground {
    objectName: "registerScreen"

    // From the registration link: the one-time key to submit and the names for prefilling.
    property string registrationKey
    property string firstName
    property string lastName

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TransparentBackAppBar { Layout.fillWidth: true }
        Item { Layout.fillHeight: true }
    }
}
