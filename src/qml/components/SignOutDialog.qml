import QtQuick
import Zelmora

// The confirmation before signing out, opened on "إلغاء"; "خروج" hands over to the action.
MessageDialog {
    id: dialog

    required property SignOutAction action

    objectName: "logoutDialog"
    title: action.confirmTitle
    body: action.confirmText
    secondaryLabel: action.cancelLabel
    primaryLabel: action.confirmLabel
    primaryColor: Theme.failure
    initialChoice: "secondary"
    onAnswered: (choice) => { if (choice === "primary") dialog.action.confirm() }
}
