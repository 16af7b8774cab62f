import QtQuick
import Zelmora

// The root of the interface. The state holders every screen shares come from `Holders`, each
// made at its first lookup and closed with the application.
App {
    objectName: "zelmoraVpnApp"
}
