/*
 * Exercises SingleInstance mostly with real processes: a probe program is started before each case
 * and becomes the running instance, and the tests then launch more probes or write to its socket
 * directly. Results come back as lines on the probe's standard output and as exit codes, read
 * through Launch. The folder fallback and the stalled sender are tested on an object inside this
 * process instead, where the environment and the clock can be controlled. Each case must end its
 * running instance before the next begins, or the next probe would forward to it.
 */
#include "fake_clock.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// One launch of the probe program.
struct Launch {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    explicit Launch(const QStringList& arguments) {
        // Keeps error output out of the lines that nextLine compares.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QStringLiteral(SINGLE_INSTANCE_PROBE), arguments);
    }
    // The running instance sits in its event loop and does not exit by itself, so it is killed.
    // The wait makes sure it is gone before another launch takes its place.
    ~Launch() {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    // The next line the probe prints, or "" after 10 s.
    QString nextLine() {
        QElapsedTimer waited;
        waited.start();
        while (!process->canReadLine() && waited.elapsed() < 10000)
            process->waitForReadyRead(100);
        // Trimming removes the newline, but also a trailing space: "activated " with an empty
        // route name arrives as "activated".
        return QString::fromUtf8(process->readLine()).trimmed();
    }
    // On a timeout the exit code is left untouched, so callers preset it to -1, which the probe
    // does not return.
    bool finished(int* exitCode) {
        if (!process->waitForFinished(10000))
            return false;
        *exitCode = process->exitCode();
        return true;
    }
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    std::unique_ptr<Launch> first;
    QString socketPath;

    // The probe prints its first line only after it has started as the running instance, so once
    // this returns without a failure the socket can be connected to. Cutting 6 characters removes
    // "first " and leaves the path.
    void startFirst() {
        first = std::make_unique<Launch>(QStringList{});
        const QString line = first->nextLine();
        QVERIFY2(line.startsWith("first "), qPrintable(line));
        socketPath = line.mid(6);
    }

    // Sends raw bytes over the socket as a hostile or broken launch would.
    void sendRaw(const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
        // No length or end mark is sent, so closing the connection is the only sign that the
        // payload is complete.
        socket.disconnectFromServer();
        // The socket may already be closed at this point, and waiting is only valid while it is
        // not.
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(5000);
    }

private slots:
    void init() { startFirst(); }
    void cleanup() { first.reset(); }

    void secondLaunchHandsItsLinkOverAndExits_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("routeName");
        QTest::newRow("registration link")
            << QStringList{"zelmora://app/register?key=K&first_name=2YXYrdmF2K8"}
            << "zelmora://app/register?key=K&first_name=2YXYrdmF2K8";
        QTest::newRow("no link: only raise the window") << QStringList{} << "";
        QTest::newRow("Arabic text and spaces")
            << QStringList{"register?key=K&n=سلام عليكم"} << "register?key=K&n=سلام عليكم";
    }
    void secondLaunchHandsItsLinkOverAndExits() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, routeName);
        Launch second(arguments);
        QCOMPARE(second.nextLine(), "forwarded");
        int exitCode = -1;
        QVERIFY(second.finished(&exitCode));
        QCOMPARE(exitCode, 0);
        // Trimmed to match nextLine, which matters for the row with an empty route name.
        QCOMPARE(first->nextLine(), ("activated " + routeName).trimmed());
    }

    void overlongLinkIsNotHandedOver() {
        // The prefix has 27 characters, so the link is 5027 bytes long. The launch has to report
        // failure with exit code 2 instead of claiming that the link was forwarded.
        Launch second({"zelmora://app/register?key=" + QString(5000, u'k')});
        int exitCode = -1;
        QVERIFY(second.finished(&exitCode));
        QCOMPARE(exitCode, 2);
        // The running instance still answers, and got nothing from the overlong launch.
        Launch third({"register?key=after"});
        QCOMPARE(third.nextLine(), "forwarded");
        QCOMPARE(first->nextLine(), "activated register?key=after");
    }

    void badPayloadsAreDropped() {
        // One byte over the limit, the smallest payload that is too long.
        sendRaw(QByteArray(SingleInstance::maxLinkBytes + 1, 'x'));
        // The bytes FF and FE never occur in valid UTF-8.
        sendRaw(QByteArray("register?key=\xff\xfe"));
        sendRaw(QByteArray("register?key=ok"));
        // Lines arrive in order, so if either earlier payload had been accepted, its line would be
        // read here instead.
        QCOMPARE(first->nextLine(), "activated register?key=ok");
    }

    void socketIsForItsUserOnly() {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
        QCOMPARE(info.st_uid, ::getuid());
        // The mask 0077 picks the permission bits of group and others: mode 0700 gives 0, while
        // 0755 would give 055 and fail.
        QCOMPARE(info.st_mode & 0077, 0u);
        const QString folder = QFileInfo(socketPath).absolutePath();
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0077, 0u);
        QVERIFY(socketPath.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    }

    // Without XDG_RUNTIME_DIR the folder lies in the shared temporary folder, where anyone may
    // have put something under its name first.
    void fallbackFolderIsTheUsersOwn_data() {
        QTest::addColumn<QString>("planted"); // what is there before the start
        QTest::addColumn<bool>("used");
        QTest::newRow("nothing") << "" << true;
        // A folder that already belongs to the user is accepted, but its mode must be narrowed
        // from 0777 to 0700.
        QTest::newRow("the user's folder open to all") << "open folder" << true;
        QTest::newRow("a link to a folder of the user") << "link" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("another user's folder") << "foreign folder" << false;
    }

    void fallbackFolderIsTheUsersOwn() {
        QFETCH(QString, planted);
        QFETCH(bool, used);
        if (planted == u"foreign folder" && ::getuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir temporary;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        // Has to match the name that SingleInstance forms from its own name and the user id: for
        // user 1000 it is zelmora-probe-1000.
        const QString folder = temporary.filePath(QString("zelmora-probe-%1").arg(::getuid()));
        const QString elsewhere = temporary.filePath("elsewhere");
        // A link's target for the "link" row. Its mode is set explicitly afterwards because mkpath
        // is subject to the umask.
        QVERIFY(QDir().mkpath(elsewhere));
        ::chmod(QFile::encodeName(elsewhere).constData(), 0755);
        if (planted == u"open folder" || planted == u"foreign folder") {
            QVERIFY(QDir().mkpath(folder));
            ::chmod(QFile::encodeName(folder).constData(), 0777);
            if (planted == u"foreign folder")
                QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        } else if (planted == u"link") {
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (planted == u"file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FakeClock clock;
        // The folder must be settled during construction: the environment is put back right after
        // this line, and start is not called here.
        SingleInstance instance("zelmora-probe", clock);
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmpdir);
        // The added slash keeps a sibling folder whose name merely begins the same way from
        // matching.
        QCOMPARE(instance.socketPath().startsWith(folder + "/"), used);
        if (!used)
            QVERIFY(instance.socketPath().isEmpty());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(elsewhere).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0755u); // a link's target keeps its mode
        if (used) {
            // lstat looks at the entry itself, so a link put in the folder's place would not pass
            // for it.
            QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, 0700u);
        }
    }

    // In this process, with time under the test's control: a launch that connects and never
    // finishes is dropped after its time is up and does not hold up the next one.
    void stalledSenderIsDropped() {
        // The instance goes on using the clock after construction, so the clock is declared first
        // and destroyed last.
        FakeClock clock;
        // A name other than the probe's, since the probe started by init is still running and
        // would otherwise be the first instance.
        SingleInstance instance(QStringLiteral("zelmora-in-process"), clock);
        QCOMPARE(instance.start(QString()), SingleInstance::Role::First);
        QSignalSpy activated(&instance, &SingleInstance::activated);

        QLocalSocket stalled;
        stalled.connectToServer(instance.socketPath());
        QVERIFY(stalled.waitForConnected(5000));
        stalled.write("register?key=half");
        stalled.flush();
        // Runs the event loop so that the instance accepts the connection and starts timing it. If
        // the clock were advanced before that, the time limit would only begin afterwards and
        // never run out.
        QTest::qWait(50);
        clock.advance(std::chrono::seconds(5));
        QTRY_COMPARE(stalled.state(), QLocalSocket::UnconnectedState);

        QLocalSocket whole;
        whole.connectToServer(instance.socketPath());
        QVERIFY(whole.waitForConnected(5000));
        whole.write("register?key=whole");
        whole.disconnectFromServer();
        // Both ends live in this thread, so the event loop must turn for the link to arrive. A
        // count of exactly 1 also shows that the half-sent link was not delivered.
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), "register?key=whole");
    }

    void instanceThatDiedIsReplaced() {
        first->process->kill(); // no clean-up: lock and socket files stay behind
        // The old process must be gone before the next launch, or that launch could still find it
        // alive.
        first->process->waitForFinished(5000);
        Launch next({"register?key=K"});
        // Answering "first" instead of "forwarded" or "failed" shows that the leftover files did
        // not block the takeover.
        QVERIFY(next.nextLine().startsWith("first "));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
