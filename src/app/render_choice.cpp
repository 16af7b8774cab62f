/*
 * Decides whether Qt Quick draws with its software renderer or its default one. apply gathers the
 * facts, choose judges them without touching the system, and apply then sets the graphics API if
 * needed. The trial context needs an existing QGuiApplication, so apply belongs after that and
 * before the first window.
 */
#include "app/render_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

Q_LOGGING_CATEGORY(lcRenderChoice, "RenderChoice")

namespace RenderChoice {

namespace {

const QString deviceFolder = QStringLiteral("/dev/dri");
// NVIDIA's own driver without its DRM module has no node under /dev/dri.
const QString nvidiaControl = QStringLiteral("/dev/nvidiactl");

QString requestedInEnvironment() {
    // The first variable with a non-blank value wins and is returned as "NAME=value"; one holding
    // only spaces counts as unset.
    for (const char* name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return QString::fromLatin1(name) + u'=' + value;
    }
    return {};
}

// The renderer string of a throw-away OpenGL context, or empty when none can be made.
QString trialGlRenderer() {
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    // The surface must have the context's actual format, or makeCurrent may fail.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* renderer =
        reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    // The string belongs to OpenGL, so it is copied while the context is still current.
    const QString name = renderer ? QString::fromUtf8(renderer) : QString();
    context.doneCurrent();
    return name;
}

} // namespace

Renderer choose(const Facts& facts) {
    // A request outranks every other fact. Default here means the API is left alone, so Qt applies
    // the environment's setting itself.
    if (!facts.requested.isEmpty())
        return Renderer::Default;
    if (!facts.renderDevice || facts.glRenderer.isEmpty())
        return Renderer::Software;
    return isSoftwareRasterizer(facts.glRenderer) ? Renderer::Software : Renderer::Default;
}

bool isSoftwareRasterizer(const QString& glRenderer) {
    // "llvmpipe" and not "LLVM": Mesa's AMD drivers name the LLVM version they compile with.
    for (const QLatin1StringView name :
         {QLatin1StringView("llvmpipe"), QLatin1StringView("softpipe"), QLatin1StringView("swrast"),
          QLatin1StringView("software rasterizer")}) {
        // "llvmpipe (LLVM ..., 256 bits)" matches, while an AMD card's name that merely mentions
        // LLVM does not.
        if (glRenderer.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool hasRenderDevice(const QString& folder) {
    // Device nodes are not regular files, so without QDir::System the list would leave them out. A
    // folder that does not exist gives an empty list and so false.
    return !QDir(folder)
                .entryList({QStringLiteral("renderD*"), QStringLiteral("card*")},
                           QDir::System | QDir::Files | QDir::NoDotAndDotDot)
                .isEmpty();
}

Renderer apply() {
    Facts facts;
    facts.requested = requestedInEnvironment();
    facts.renderDevice = hasRenderDevice(deviceFolder) || QFileInfo::exists(nvidiaControl);
    // With a request or without a device the trial could not change the answer of choose, so its
    // cost is spared.
    if (facts.requested.isEmpty() && facts.renderDevice)
        facts.glRenderer = trialGlRenderer();
    const Renderer renderer = choose(facts);
    if (renderer == Renderer::Software) {
        // This has an effect only before the first Qt Quick window sets up its scene graph.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qCInfo(lcRenderChoice).noquote()
            << "✅ software renderer:"
            << (facts.renderDevice ? QStringLiteral("OpenGL is '%1'").arg(facts.glRenderer)
                                   : QStringLiteral("no graphics device"));
    } else if (!facts.requested.isEmpty()) {
        qCInfo(lcRenderChoice).noquote() << "✅ renderer as requested:" << facts.requested;
    } else {
        qCInfo(lcRenderChoice).noquote() << "✅ graphics card renderer:" << facts.glRenderer;
    }
    return renderer;
}

} // namespace RenderChoice
