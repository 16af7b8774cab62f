pragma Singleton
import QtQuick
import QtQuick.Controls

// The one handle on the application's navigator, so code outside any screen (the back button,
// links arriving from outside) can reach it. It names no type of this module: every file that
// imports the module loads this singleton first, so a type named here would load before it and
// form a cycle.
QtObject {
    property StackView navigator: null
}
