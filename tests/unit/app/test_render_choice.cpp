/*
 * Checks the two steps of picking a renderer apart from each other. choose() decides from three
 * given facts: the request, whether there is a device, and OpenGL's renderer name.
 * hasRenderDevice() takes the folder to look in, so the tests can lay one out in a temporary
 * place, and only the last test reads the machine's own /dev/dri.
 */
#include "app/render_choice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using RenderChoice::Renderer;

// QTest's columns and QFETCH go through the meta-type system; the macro has to stay at global
// scope and ahead of their first use.
Q_DECLARE_METATYPE(Renderer)

// Which renderer draws the window: what was asked for stands; without a graphics device or with
// one of Mesa's processor rasterizers the software renderer draws; a real driver keeps Qt's own.
class TestRenderChoice : public QObject {
    Q_OBJECT
private slots:
    void choose_data() {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("renderDevice");
        QTest::addColumn<QString>("glRenderer");
        QTest::addColumn<Renderer>("expected");
        const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        QTest::newRow("no device") << QString() << false << QString() << Renderer::Software;
        // A device node alone is not enough: without a renderer name there is no working OpenGL,
        // and the software renderer draws.
        QTest::newRow("device, no OpenGL context")
            << QString() << true << QString() << Renderer::Software;
        QTest::newRow("device, llvmpipe") << QString() << true << llvmpipe << Renderer::Software;
        QTest::newRow("device, softpipe")
            << QString() << true << QStringLiteral("softpipe") << Renderer::Software;
        // The rasterizer's name stands at the end here, so comparing only the start of the text
        // would miss it.
        QTest::newRow("device, old swrast")
            << QString() << true << QStringLiteral("Mesa DRI swrast") << Renderer::Software;
        QTest::newRow("device, Intel")
            << QString() << true << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
            << Renderer::Default;
        // This real card's name contains "LLVM" as llvmpipe's does, so that word must not decide.
        QTest::newRow("device, AMD built with LLVM")
            << QString() << true
            << QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)")
            << Renderer::Default;
        QTest::newRow("device, virtual GPU with 3D")
            << QString() << true << QStringLiteral("virgl (AMD Radeon Graphics)")
            << Renderer::Default;
        // A request wins even without a device. Default means the choice is left to Qt, which
        // reads these variables itself.
        QTest::newRow("requested OpenGL, no device")
            << QStringLiteral("QSG_RHI_BACKEND=opengl") << false << QString() << Renderer::Default;
        // Default is right here as well: QT_QUICK_BACKEND already makes Qt use its software
        // renderer.
        QTest::newRow("requested software, real driver")
            << QStringLiteral("QT_QUICK_BACKEND=software") << true
            << QStringLiteral("NVIDIA GeForce GTX 1650") << Renderer::Default;
    }
    void choose() {
        QFETCH(QString, requested);
        QFETCH(bool, renderDevice);
        QFETCH(QString, glRenderer);
        QFETCH(Renderer, expected);
        // The braces fill the facts by position, so their order matters.
        QCOMPARE(RenderChoice::choose({requested, renderDevice, glRenderer}), expected);
    }

    // A folder laid out as /dev/dri is on machines with and without a driver.
    void renderDevice_data() {
        // An entry ending in a slash is made as a folder, any other as a file.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << QStringList{} << false;
        QTest::newRow("render node") << QStringList{"renderD128"} << true;
        QTest::newRow("card only") << QStringList{"card0"} << true;
        // A folder is no device, even in the right place.
        QTest::newRow("by-path folder only") << QStringList{"by-path/"} << false;
        QTest::newRow("something else") << QStringList{"controlD64x"} << false;
    }
    void renderDevice() {
        QFETCH(QStringList, entries);
        QFETCH(bool, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString& entry : entries) {
            if (entry.endsWith(u'/')) {
                QVERIFY(QDir(folder.path()).mkdir(entry.chopped(1)));
            } else {
                // Opening for writing creates the file. Real device nodes would need root, so
                // ordinary files take their place, and hasRenderDevice() has to accept both kinds.
                QFile file(folder.filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        QCOMPARE(RenderChoice::hasRenderDevice(folder.path()), expected);
    }

    void missingFolderHasNoDevice() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(!RenderChoice::hasRenderDevice(folder.filePath(QStringLiteral("dri"))));
    }

    // Where the machine's /dev/dri has a real node, it is found as one (a character device).
    void realDeviceNodesCount() {
        const QDir dri(QStringLiteral("/dev/dri"));
        // Device nodes are listed under QDir::System and not under QDir::Files, so a lookup for
        // files alone would pass the rows above and still fail here.
        if (dri.entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty())
            QSKIP("no DRM render node on this machine");
        QVERIFY(RenderChoice::hasRenderDevice(dri.path()));
    }
};

QTEST_GUILESS_MAIN(TestRenderChoice)
#include "test_render_choice.moc"
