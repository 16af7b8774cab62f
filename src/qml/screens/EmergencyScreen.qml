import QtQuick
import Zelmora

// The backend is down; the user may try again.
BlockingLayout {
    objectName: "emergencyScreen"

    property bool retrying: false
    signal retry()

    iconName: "cloud-off"
    title: qsTr("الخدمة غير متاحة مؤقتاً")
    body: qsTr("نُجري تحديثات حالياً، يرجى المحاولة بعد قليل.")
    actionLabel: qsTr("إعادة المحاولة")
    actionIcon: "refresh"
    busy: retrying
    onAction: retry()
}
