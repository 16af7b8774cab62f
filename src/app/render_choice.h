#pragma once

#include <QString>

// How the window is drawn. Qt Quick draws through the graphics card by default; on a machine
// without a GPU driver (virtual machines, remote desktops, a bare X server) that means Mesa's
// software rasterizer, which redraws the whole window for every step of an animation and loads
// a shader compiler at start. Qt Quick's own software renderer repaints only what changed, so
// there it costs a fraction of the processor time and shows the first frame sooner.
namespace RenderChoice {

enum class Renderer {
    Default,  // Qt Quick's own choice: the graphics API of the platform
    Software, // Qt Quick's software renderer
};

struct Facts {
    // QT_QUICK_BACKEND or QSG_RHI_BACKEND as set in the environment; a set one always stands.
    QString requested;
    // A DRM node (renderD*, card*) or NVIDIA's control device exists: some graphics driver is
    // present.
    bool renderDevice = false;
    // GL_RENDERER of a trial context; empty when none could be made (or none was tried).
    QString glRenderer;
};

Renderer choose(const Facts& facts);
// Mesa's rasterizers that run on the processor (llvmpipe, softpipe, swrast).
bool isSoftwareRasterizer(const QString& glRenderer);
// Whether `folder` (normally /dev/dri) holds a DRM node.
bool hasRenderDevice(const QString& folder);

// Gathers the facts of this machine - a trial OpenGL context only where a DRM node exists and
// nothing was requested - and sets the renderer before the first window is made.
Renderer apply();

} // namespace RenderChoice
