pragma Singleton
import QtQuick
import QtQuick.Controls
import Zelmora

// The one handle on the application's navigator and its dialog layer, so code outside any
// screen (the back button, the update offer, links arriving from outside) can reach them.
QtObject {
    property StackView navigator: null
    property UpdatePromptDialog updateDialog: null

    function showUpdatePrompt(prompt) {
        if (updateDialog)
            updateDialog.open(prompt)
    }
}
