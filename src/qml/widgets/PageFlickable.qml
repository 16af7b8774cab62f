import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Zelmora

// A scrolling page: a slim gold scroll bar while the content overflows, and the control that
// takes the keyboard focus scrolled into view. The mouse wheel scrolls without moving the focus.
Flickable {
    id: flick

    readonly property bool overflowing: contentHeight > height + 0.5
    // The screen's main button, kept on view above the page's bottom while a notice shows
    // (the page gets shorter as the notice rises below it), so a notice never covers it.
    property Item mainControl: null

    // After a change of height: the content back within its bounds, and the main button above
    // a notice.
    function fitToHeight() {
        const lowest = Math.max(0, contentHeight - height)
        if (contentY > lowest)
            contentY = lowest
        if (!Notices.shown || !mainControl || !mainControl.visible || !overflowing)
            return
        const margin = 12
        const area = mainControl.mapToItem(flick.contentItem, 0, 0, mainControl.width,
                                           mainControl.height)
        if (area.y + area.height + margin > contentY + height)
            contentY = Math.min(lowest, area.y + area.height + margin - height)
    }
    // Once the layout of the new height has settled; several changes in one turn fit once.
    Timer {
        id: fitAfterResize
        interval: 0
        onTriggered: flick.fitToHeight()
    }
    onHeightChanged: fitAfterResize.restart()

    // The control reached from the keyboard (the outermost one that takes Tab focus) fully on
    // view, with a margin that also shows a field's label and message. A button focused by a
    // press stays where it is, so the release still lands on it.
    function revealFocused() {
        const focused = Window.activeFocusItem
        // Controls tell a keyboard focus from a pressed one; other items have no visualFocus.
        const visualFocus = "visualFocus"
        if (!focused || !overflowing || focused[visualFocus] === false)
            return
        let control = focused
        let inside = false
        for (let item = focused; item; item = item.parent) {
            if (item === flick.contentItem) {
                inside = true
                break
            }
            if (item.activeFocusOnTab)
                control = item
        }
        if (!inside)
            return
        const margin = 28
        const area = control.mapToItem(flick.contentItem, 0, 0, control.width, control.height)
        const lowest = Math.max(0, contentHeight - height)
        if (area.y - margin < contentY)
            contentY = Math.max(0, area.y - margin)
        else if (area.y + area.height + margin > contentY + height)
            contentY = Math.min(lowest, area.y + area.height + margin - height)
    }

    Connections {
        target: flick.Window.window
        function onActiveFocusItemChanged() { flick.revealFocused() }
    }

    ScrollBar.vertical: T.ScrollBar {
        id: bar
        objectName: "pageScrollBar"
        policy: flick.overflowing ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
        visible: flick.overflowing
        padding: 2
        implicitWidth: 10
        minimumSize: 0.08
        contentItem: Rectangle {
            implicitWidth: 4
            radius: 2
            color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, bar.pressed ? 0.8 : 0.5)
        }
    }
}
