/*
 * Takes a resolv.conf through saving, overwriting and restoring, and checks that TunnelRecord
 * carries the saved original through JSON unchanged. The main round trip restores from the copy
 * reread out of the record, so a loss in the JSON shows up as a wrong file on disk. Further tests
 * pin the inode, the refusals at read time and the shapes a stored original may have. The file
 * tests share one temporary directory, and the round trip has to run before those that leave other
 * files there, because it counts what is left.
 */
#include "resolv_conf_file.h"
#include "tunnel_error.h"
#include "tunnel_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using Saved = TunnelRecord::SavedResolvConf;
// QTest looks column types up by metatype, which is how this enum gets through addColumn and
// QFETCH.
Q_DECLARE_METATYPE(Saved::Kind)

namespace {

// The marker keeps a missing or unreadable file from comparing equal to an empty one.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed check returns from this helper only: the test is marked as failed, but the caller goes
// on with its next line.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Gives the link's text as stored, so a relative target stays relative. readlink adds no
// terminating zero, hence the explicit size; a path that is no link gives an empty string.
QString linkTarget(const QString& path) {
    char target[4096];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof(target));
    return size > 0 ? QString::fromLocal8Bit(target, int(size)) : QString();
}

} // namespace

class TestResolvConfFile : public QObject {
    Q_OBJECT
private slots:
    void writesTheTunnelsServersAndRestoresTheOriginalExactly_data();
    void writesTheTunnelsServersAndRestoresTheOriginalExactly();
    void keepsTheInodeOfAFileItRewrites();
    void refusesWhatItCouldNotPutBack();
    void recordKeepsTheOriginal_data();
    void recordKeepsTheOriginal();
    void recordRefusesABrokenOriginal_data();
    void recordRefusesABrokenOriginal();

private:
    QTemporaryDir dir;
};

void TestResolvConfFile::writesTheTunnelsServersAndRestoresTheOriginalExactly_data() {
    QTest::addColumn<Saved::Kind>("kind");
    QTest::newRow("a file without a final newline") << Saved::Kind::File;
    QTest::newRow("a symbolic link (NetworkManager's, resolvconf's)") << Saved::Kind::Symlink;
    QTest::newRow("no file at all") << Saved::Kind::Absent;
}

void TestResolvConfFile::writesTheTunnelsServersAndRestoresTheOriginalExactly() {
    QFETCH(Saved::Kind, kind);
    const QString path = dir.filePath("resolv.conf");
    const QString target = dir.filePath("elsewhere/resolv.conf");
    QDir().mkpath(dir.filePath("elsewhere"));
    // The tab and the missing final newline would expose a restore that tidies the text instead of
    // putting back the same bytes.
    const QByteArray original = "# from DHCP\nnameserver 192.168.1.1\nsearch lan\n\toptions edns0";
    // Written for all three kinds, so the later checks also show that this file stays untouched
    // when nothing links to it.
    writeFile(target, original);
    // Rows share this path. A file left by the row before would make symlink() fail, and a
    // leftover link would spoil the "no file" row; remove() takes away the link, not its target.
    QFile::remove(path);
    if (kind == Saved::Kind::File)
        writeFile(path, original);
    else if (kind == Saved::Kind::Symlink)
        QCOMPARE(::symlink("elsewhere/resolv.conf", QFile::encodeName(path).constData()), 0);

    // Kept the way the record keeps it, and read back from there.
    const Saved saved = ResolvConfFile::read(path);
    // For the link row, read() has to describe the link itself and not the regular file behind it.
    QCOMPARE(saved.kind, kind);
    TunnelRecord record;
    record.interfaceName = "zelmora_wg";
    record.dnsTool = "resolv.conf";
    record.resolvConfBefore = saved;
    QString error;
    const auto reread = TunnelRecord::fromJson(record.toJson(), &error);
    QVERIFY2(reread && reread->resolvConfBefore, qPrintable(error));
    QCOMPARE(*reread->resolvConfBefore, saved);

    // Must be false for all three originals, a missing file included, or the service's own text
    // could not be told from the user's.
    QVERIFY(!ResolvConfFile::holdsOurs(path));
    ResolvConfFile::write(
        path, ResolvConfFile::textFor({QHostAddress("10.66.0.1"), QHostAddress("fd66::1")},
                                      {"vpn.example"}));
    QVERIFY(ResolvConfFile::holdsOurs(path));
    // In the link row this means the link was replaced by a regular file.
    QVERIFY(!QFileInfo(path).isSymLink());
    const QByteArray written = contentOf(path);
    // The leading newline requires some line before the servers; they then follow in the order
    // given, with the search domain last.
    QVERIFY(written.contains("\nnameserver 10.66.0.1\nnameserver fd66::1\nsearch vpn.example\n"));
    QVERIFY(!written.contains("192.168.1.1"));
    QCOMPARE(contentOf(target), original); // a link's target is never written through

    QVERIFY(ResolvConfFile::restore(path, *reread->resolvConfBefore));
    switch (kind) {
    case Saved::Kind::File:
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(contentOf(path), original);
        break;
    case Saved::Kind::Symlink:
        QCOMPARE(linkTarget(path), QString("elsewhere/resolv.conf"));
        break;
    case Saved::Kind::Absent:
        QVERIFY(!QFileInfo::exists(path));
        break;
    }
    QCOMPARE(contentOf(target), original);
    // The "elsewhere" folder is not counted, since directories are not in the filter. One entry is
    // the restored file or link; a temporary file left by write() or restore() would make it two.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(),
             kind == Saved::Kind::Absent ? 0 : 1); // nothing left beside it
}

void TestResolvConfFile::keepsTheInodeOfAFileItRewrites() {
    // A namespace's resolv.conf is a bind mount: it can be written, never renamed over.
    const QString path = dir.filePath("mounted.conf");
    writeFile(path, "nameserver 192.168.1.1\n");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    struct stat before {};
    ::stat(QFile::encodeName(path).constData(), &before);
    const Saved saved = ResolvConfFile::read(path);
    ResolvConfFile::write(path, ResolvConfFile::textFor({QHostAddress("10.66.0.1")}, {}));
    QVERIFY(ResolvConfFile::restore(path, saved));
    struct stat after {};
    ::stat(QFile::encodeName(path).constData(), &after);
    // Covers write() and restore() together: replacing the file by a rename in either would
    // normally leave another inode at this path.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & 0777, 0640u);
    QCOMPARE(contentOf(path), QByteArray("nameserver 192.168.1.1\n"));
}

// The refusal comes from read(), which is the step before anything is overwritten, so an original
// that cannot be recorded is still in place.
void TestResolvConfFile::refusesWhatItCouldNotPutBack() {
    const QString folder = dir.filePath("a-folder");
    QDir().mkpath(folder);
    QVERIFY_THROWS_EXCEPTION(TunnelError, ResolvConfFile::read(folder));
    const QString huge = dir.filePath("huge.conf");
    // 64 * 1024 is 65536 bytes, a size that must already be refused.
    writeFile(huge, QByteArray(64 * 1024, '#'));
    try {
        ResolvConfFile::read(huge);
        // QFAIL returns instead of throwing, so the handler below cannot swallow it.
        QFAIL("a file too large for the record was accepted");
    } catch (const TunnelError& error) {
        QCOMPARE(error.failure(), TunnelFailure::Dns);
    }
}

void TestResolvConfFile::recordKeepsTheOriginal_data() {
    QTest::addColumn<QJsonObject>("saved");
    QTest::newRow("file") << QJsonObject{{"kind", "file"}, {"content", "bmFtZXNlcnZlciAxLjEuMS4x"}};
    // Empty content is a valid original, unlike a missing "content" key, which
    // recordRefusesABrokenOriginal expects to be refused.
    QTest::newRow("empty file") << QJsonObject{{"kind", "file"}, {"content", ""}};
    QTest::newRow("symlink") << QJsonObject{{"kind", "symlink"},
                                            {"target", "../run/NetworkManager/resolv.conf"}};
    QTest::newRow("absent") << QJsonObject{{"kind", "absent"}};
}

void TestResolvConfFile::recordKeepsTheOriginal() {
    QFETCH(QJsonObject, saved);
    QString error;
    const QJsonObject json{{"interface", "zelmora_wg"},
                           {"engine", "kernel"},
                           {"dns", "resolv.conf"},
                           {"resolvConfBefore", saved},
                           {"killSwitch", true}};
    const auto record = TunnelRecord::fromJson(json, &error);
    QVERIFY2(record, qPrintable(error));
    QVERIFY(record->killSwitch);
    // Comparing whole objects also catches a key that is added, dropped or rewritten on the way
    // through.
    QCOMPARE(record->toJson().value("resolvConfBefore").toObject(), saved);
}

void TestResolvConfFile::recordRefusesABrokenOriginal_data() {
    QTest::addColumn<QJsonValue>("saved");
    QTest::addColumn<QJsonValue>("killSwitch");
    QTest::newRow("unknown kind") << QJsonValue(QJsonObject{{"kind", "pipe"}}) << QJsonValue(true);
    QTest::newRow("content not Base64")
        << QJsonValue(QJsonObject{{"kind", "file"}, {"content", "%%%"}}) << QJsonValue(true);
    QTest::newRow("file without content")
        << QJsonValue(QJsonObject{{"kind", "file"}}) << QJsonValue(true);
    QTest::newRow("link without target")
        << QJsonValue(QJsonObject{{"kind", "symlink"}}) << QJsonValue(true);
    // The original is valid here, which leaves the text "yes" as the only reason to refuse.
    QTest::newRow("kill switch not a boolean")
        << QJsonValue(QJsonObject{{"kind", "absent"}}) << QJsonValue("yes");
}

void TestResolvConfFile::recordRefusesABrokenOriginal() {
    QFETCH(QJsonValue, saved);
    QFETCH(QJsonValue, killSwitch);
    QString error;
    const QJsonObject json{{"interface", "zelmora_wg"},
                           {"engine", "kernel"},
                           {"dns", "resolv.conf"},
                           {"resolvConfBefore", saved},
                           {"killSwitch", killSwitch}};
    QVERIFY(!TunnelRecord::fromJson(json, &error));
    QVERIFY(!error.isEmpty());
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestResolvConfFile)
#include "test_resolv_conf_file.moc"
