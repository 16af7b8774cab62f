#pragma once

class QQmlEngine;

// Everything the views need from an engine before the first QML file loads: the renderer
// (RenderChoice), the bundled fonts and the theme applied to the application, the icon source,
// and the module's import path. Main and the view tests both go through it.
void prepareViews(QQmlEngine& engine);
