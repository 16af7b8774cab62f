pragma Singleton
import QtQuick
import QtQuick.Controls

// The one handle on the application's navigator and its dialog layer, so code outside any
// screen (the back button, the update offer, links arriving from outside) can reach them.
// It names no type of this module: every file that imports the module loads this singleton
// first, so a type named here would load before it and form a cycle. The update dialog
// listens for updatePromptRequested instead.
QtObject {
    property StackView navigator: null

    signal updatePromptRequested(var prompt)

    function showUpdatePrompt(prompt) {
        updatePromptRequested(prompt)
    }
}
