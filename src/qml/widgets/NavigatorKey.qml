pragma Singleton
import QtQuick

// The one handle on the application's navigator and its dialog layer, so code outside any
// screen (the back button, the update offer, links arriving from outside) can reach them.
QtObject {
    property Item navigator: null
    property Item updateDialog: null

    function showUpdatePrompt(prompt) {
        if (updateDialog)
            updateDialog.open(prompt)
    }
}
