import QtQuick
import Zelmora

// The application is closed for maintenance; the user may try again.
BlockingLayout {
    objectName: "maintenanceScreen"

    property string message
    property bool retrying: false
    signal retry()

    iconName: "wrench"
    title: qsTr("التطبيق تحت الصيانة")
    body: message
    actionLabel: qsTr("إعادة المحاولة")
    actionIcon: "refresh"
    busy: retrying
    onAction: retry()
}
