/*
 * Checks that the server code chosen through ServerPreferences reaches an INI file and that later
 * instances read it back. init() deletes that file before each test, so none sees a value another
 * left behind. Where the stored form matters, a plain QSettings on the same path inspects the file
 * or plants a value in it.
 */
#include "platform/preferences_store.h"
#include "services/server_preferences.h"
#include "task_runner.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

// Runs in the temporary HOME and XDG_CONFIG_HOME that tests/support/isolated provides.
class TestServerPreferences : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A failure here keeps Qt Test from running init() and the tests, which would otherwise
        // delete the preferences file of whoever runs them.
        QVERIFY2(QDir::homePath().startsWith(QDir::tempPath()),
                 "must run through tests/support/isolated");
    }

    void init() { QFile::remove(PreferencesStore::open()->fileName()); }

    void noSavedCodeIsNone() {
        ServerPreferences preferences(PreferencesStore::open());
        QCOMPARE(runTask(preferences.readSelectedCode()), std::nullopt);
    }

    void writtenCodeSurvivesARestart() {
        {
            // The inner scope destroys this instance before the file is examined.
            ServerPreferences preferences(PreferencesStore::open());
            runTask(preferences.writeSelectedCode("de-1"));
            QCOMPARE(runTask(preferences.readSelectedCode()), "de-1");
        }
        // What a new process would find: the file on disk under the user's config folder.
        const QString file = PreferencesStore::open()->fileName();
        QVERIFY(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        QSettings onDisk(file, QSettings::IniFormat);
        QCOMPARE(onDisk.value("selected_server_code").toString(), "de-1");

        ServerPreferences afterRestart(PreferencesStore::open());
        QCOMPARE(runTask(afterRestart.readSelectedCode()), "de-1");
    }

    void codeWithSpecialCharactersRoundTrips() {
        ServerPreferences preferences(PreferencesStore::open());
        // In an INI file several of these characters are syntax and é is not ASCII, so the code
        // survives only if writing escapes what reading decodes.
        const QString code = QStringLiteral("a=b;c\n[d]/../é");
        runTask(preferences.writeSelectedCode(code));
        ServerPreferences again(PreferencesStore::open());
        QCOMPARE(runTask(again.readSelectedCode()), code);
    }

    void aValueThatIsNotATextIsNone() {
        {
            QSettings onDisk(PreferencesStore::open()->fileName(), QSettings::IniFormat);
            // Two entries are needed: QSettings reads an INI list of one back as a plain string.
            onDisk.setValue("selected_server_code", QStringList{"a", "b"});
        }
        ServerPreferences preferences(PreferencesStore::open());
        QCOMPARE(runTask(preferences.readSelectedCode()), std::nullopt);
    }

    void aWriteThatCannotReachTheDiskFails() {
        // A regular file where the folder should be: not even root can create the store there.
        const QString blocker = QDir::tempPath() + "/not-a-folder";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ServerPreferences preferences(std::make_shared<PreferencesStore>(blocker + "/prefs.conf"));
        // The error must travel out of the coroutine through runTask(); a write that merely logged
        // it would fail here.
        QVERIFY_THROWS_EXCEPTION(PreferencesWriteError,
                                 runTask(preferences.writeSelectedCode("x")));
    }
};

QTEST_GUILESS_MAIN(TestServerPreferences)
#include "test_server_preferences.moc"
