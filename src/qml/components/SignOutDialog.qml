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
    initialChoice: MessageDialog.Secondary
    onAnswered: (choice) => { if (choice === MessageDialog.Primary) dialog.action.confirm() }
}
