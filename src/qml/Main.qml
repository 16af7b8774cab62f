import QtQuick
import QtQuick.Controls

ApplicationWindow {
    visible: true
    width: 420
    height: 800
    title: "Zelmora VPN"
}
