import QtQuick
import Zelmora

// This build is below the minimum; the only way on is the store.
BlockingLayout {
    objectName: "forceUpdateScreen"

    property string storeUrl

    iconName: "system-update"
    title: qsTr("تحديث مطلوب")
    body: qsTr("هذه النسخة من التطبيق لم تعد مدعومة. يرجى التحديث إلى أحدث إصدار للمتابعة.")
    actionLabel: qsTr("تحديث")
    actionIcon: "download"
    busy: false
    onAction: Links.openStore(storeUrl)
}
