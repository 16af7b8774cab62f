/*
 * Opens the account screens from the home screen as a user would and checks both what they display
 * and what they cause outside themselves. init() fixes the application version, opens the gate and
 * signs in; openProfile() and openAbout() then bring up a screen and wait until its transition is
 * over. Displayed text is read back from item properties, mostly through text(). Effects are read
 * from the harness: requests counted by the backend, links recorded by the opener, notices, and
 * the session holder's state. The version query is replaced outside the harness, so cleanup() has
 * to reset it separately.
 */
#include "constants.h"
#include "platform/app_version.h"
#include "view_harness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// The profile, about and legal screens over scripted profile, gate and authentication holders.
Q_DECLARE_METATYPE(UserProfile)

class TestAccountScreens : public QObject {
    Q_OBJECT
private slots:
    void init() {
        AppVersionQuery::replace([] {
            return std::optional<AppVersion>(AppVersion{"1.2.0", "7"});
        });
        _ui = std::make_unique<ViewHarness>();
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
    }
    // The window goes first, so no screen is left to ask for the version once the replacement is
    // cleared.
    void cleanup() {
        _ui.reset();
        AppVersionQuery::replace({});
    }

    void profileRows_data() {
        QTest::addColumn<UserProfile>("profile");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("values");
        // Half an hour before midnight UTC, so converting it to a zone east of UTC would show
        // March 5; the June date at midnight would likewise slip to May 31 in a zone to the west.
        // The rows expect the UTC days.
        const QDateTime march4(QDate(2026, 3, 4), QTime(23, 30), Qt::UTC);
        const QDateTime june(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC);
        // Premium is judged on the harness's date, 2026-01-01.
        const QDateTime december(QDate(2025, 12, 1), QTime(8, 0), Qt::UTC);
        // Default arguments do not apply through a function pointer, so the rows spell out all
        // four.
        const auto account = &ViewHarness::account;
        QTest::newRow("free without dates") << account("sara", false, {}, {}) << "S"
                                            << "حساب مجاني" << QStringList{"sara", "مجاني"};
        QTest::newRow("empty name") << account("", false, {}, {}) << "؟"
                                    << "حساب مجاني" << QStringList{"", "مجاني"};
        QTest::newRow("premium with both dates")
            << account("ali", true, march4, june) << "A"
            << "اشتراك مدفوع" << QStringList{"ali", "مدفوع", "2026/03/04", "2026/06/01"};
        QTest::newRow("equal dates show one row")
            << account("ali", true, march4, march4) << "A"
            << "اشتراك مدفوع" << QStringList{"ali", "مدفوع", "2026/03/04"};
        // QDateTime's == calls these two equal, yet both rows must appear: the local copy shows
        // the day of its own zone. At UTC+3 it is 02:30 on March 5, giving "2026/03/05"; on a
        // machine running in UTC both rows read "2026/03/04".
        QTest::newRow("same instant, one local")
            << account("ali", true, march4, march4.toLocalTime()) << "A"
            << "اشتراك مدفوع"
            << QStringList{"ali", "مدفوع", "2026/03/04", profileDate(march4.toLocalTime())};
        // The account is of the premium tier, but its end lies a month before the harness's date,
        // so badge and tier read as free while the end date keeps its row.
        QTest::newRow("ended premium tier")
            << account("ali", true, december, {}) << "A"
            << "حساب مجاني" << QStringList{"ali", "مجاني", "2025/12/01"};
    }
    void profileRows() {
        QFETCH(UserProfile, profile);
        QFETCH(QString, initial);
        QFETCH(QString, badge);
        QFETCH(QStringList, values);
        openProfile();
        _ui->publish(_ui->profile(), ProfileLoaded{profile});
        QTRY_VERIFY(_ui->find("profileBody"));
        QCOMPARE(text("avatarInitial"), initial);
        QCOMPARE(text("tierBadgeText"), badge);
        QStringList shown;
        // Counts upwards until a row is not found, so the number of rows is checked along with
        // their values. With both dates it collects infoRow0 to infoRow3 and stops at infoRow4.
        for (int i = 0; _ui->find(QStringLiteral("infoRow%1").arg(i)); ++i)
            shown << _ui->find(QStringLiteral("infoRow%1").arg(i))->property("value").toString();
        QCOMPARE(shown, values);
    }

    void profileFailureRetries() {
        openProfile();
        // Loaded on arrival (the backend does not answer yet).
        QTRY_COMPARE(_ui->profileRequests(), 1);
        QVERIFY(_ui->find("profileSpinner"));
        _ui->publish(_ui->profile(),
                     ProfileFailure{"تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"});
        QTRY_VERIFY(_ui->find("profileFailure"));
        QCOMPARE(text("failureMessage"),
                 QStringLiteral("تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"));
        // The first request was never answered; the failure was only published. The retry must
        // still send a new one, taking the count from 1 to 2.
        _ui->click("retryButton");
        QTRY_COMPARE(_ui->profileRequests(), 2);
    }

    // Sign-out from either screen: only a confirmed dialog sends it; while it runs the row
    // shows the progress text and ignores taps.
    void signOut_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sent");
        // Two screens times three ways of closing the dialog give six rows. `how` is the
        // objectName of the button to click, or "outside" for a click beside the card.
        for (const auto& [screen, row] :
             {std::pair{"profile", "logoutRow"}, std::pair{"about", "logoutTile"}}) {
            QTest::addRow("%s confirmed", screen) << screen << row << "dialogPrimaryButton" << true;
            QTest::addRow("%s cancelled", screen)
                << screen << row << "dialogSecondaryButton" << false;
            QTest::addRow("%s outside", screen) << screen << row << "outside" << false;
        }
    }
    void signOut() {
        QFETCH(QString, screen);
        QFETCH(QString, row);
        QFETCH(QString, how);
        QFETCH(bool, sent);
        if (screen == u"profile") {
            openProfile();
            _ui->publish(_ui->profile(), ProfileLoaded{ViewHarness::account("ali")});
        } else {
            openAbout();
        }
        _ui->settle(200);
        _ui->click(row);
        QTRY_VERIFY(_ui->find("logoutDialogCard"));
        QCOMPARE(text("dialogBody"), QStringLiteral("هل تريد تسجيل الخروج من حسابك؟"));
        if (how == u"outside")
            QTest::mouseClick(_ui->window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 100));
        else
            _ui->click(how);
        QTRY_VERIFY(!_ui->find("logoutDialogCard"));
        // Read before the state is published below, so it reflects what the dialog alone caused.
        QCOMPARE(_ui->signingOut(), sent);

        // Puts the cancelled rows into the same running sign-out as the confirmed ones. The spy is
        // attached afterwards, so it sees just what the next tap causes, which must be nothing.
        _ui->publish(_ui->auth(), AuthLoggingOut{});
        QSignalSpy authStates(_ui->auth(), &AuthBloc::stateChanged);
        QTRY_COMPARE(_ui->find(row)->property("label").toString(),
                     QStringLiteral("جارٍ تسجيل الخروج…"));
        QVERIFY(_ui->find("actionSpinner"));
        _ui->click(row);
        // Gives a dialog time to open; checked at once, its absence would prove little.
        _ui->settle(200);
        QVERIFY(!_ui->find("logoutDialogCard"));
        QVERIFY(authStates.isEmpty());
        QVERIFY(_ui->signingOut());
    }

    void versionChip() {
        openAbout();
        QTRY_COMPARE(text("versionText"), QStringLiteral("الإصدار 1.2.0 (7)"));
    }

    void unknownVersionKeepsThePlaceholder() {
        // Replaces the answer set by init() before the about screen opens. The settling in
        // openAbout() gives the label time to change, so the comparison shows that the placeholder
        // stays.
        AppVersionQuery::replace([] { return std::optional<AppVersion>(); });
        openAbout();
        QCOMPARE(text("versionText"), QStringLiteral("الإصدار…"));
    }

    // The update chip follows the gate live; without a version name it reads the short text.
    void updateChip() {
        openAbout();
        QVERIFY(!_ui->find("updateChip"));
        AppVersionConfig update;
        update.storeUrl = QStringLiteral("https://zelmora.app/download");
        _ui->publish(_ui->gate(), AppGateOpen{update, true});
        QTRY_VERIFY(_ui->find("updateChip"));
        QCOMPARE(_ui->find("updateChip")->property("label").toString(),
                 QStringLiteral("تحديث جديد متاح"));
        update.latestVersionName = QStringLiteral("1.4.0");
        _ui->publish(_ui->gate(), AppGateOpen{update, true});
        QTRY_COMPARE(_ui->find("updateChip")->property("label").toString(),
                     QStringLiteral("الإصدار 1.4.0 متاح، اضغط للتحديث"));
        // The opener now refuses links but still records them, so one click shows both the address
        // asked for and the notice about the failure.
        _ui->links().acceptAll(false);
        _ui->click("updateChip");
        QCOMPARE(_ui->links().opened.value(0), QUrl("https://zelmora.app/download"));
        QCOMPARE(_ui->notices().text(), QStringLiteral("تعذّر فتح الرابط"));
    }

    void supportMail_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("opened") << true;
        QTest::newRow("no mail application") << false;
    }
    void supportMail() {
        QFETCH(bool, accept);
        openAbout();
        _ui->links().acceptAll(accept);
        _ui->click("supportTile");
        QCOMPARE(_ui->links().opened.size(), 1);
        const QUrl mail = _ui->links().opened.first();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // The space must be encoded as %20, since a "+" in a mailto address stands for a literal
        // plus sign. The three Arabic letters take two UTF-8 bytes each, hence six escapes.
        QCOMPARE(mail.query(QUrl::FullyEncoded),
                 QStringLiteral("subject=%D8%AF%D8%B9%D9%85%20Zelmora%20VPN"));
        QCOMPARE(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded),
                 QStringLiteral("دعم Zelmora VPN"));
        QCOMPARE(_ui->notices().shown(), !accept);
    }

    // On the desktop the invitation goes to the clipboard and a gold notice says so.
    void shareCopiesTheInvitation() {
        openAbout();

        _ui->click("shareTile");
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(
            QStringLiteral("حمّل تطبيق Zelmora VPN للحصول على تصفّح آمن وسريع:\n")));
        QVERIFY(_ui->notices().shown());
        // Tells the confirmation apart from an error notice, as its text is not compared.
        QVERIFY(!_ui->notices().failure());
    }

    void legalScreens_data() {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("title");
        QTest::newRow("privacy") << "privacyTile"
                                 << "سياسة الخصوصية";
        QTest::newRow("terms") << "termsTile"
                               << "شروط الاستخدام";
    }
    void legalScreens() {
        QFETCH(QString, tile);
        QFETCH(QString, title);
        openAbout();
        _ui->click(tile);
        QTRY_VERIFY(_ui->showsOnTop("legalScreen"));
        QTRY_COMPARE(text("topBarTitle"), title);
        // Both tiles lead to the same screen, whose sentence is built around the title it was
        // opened with.
        QCOMPARE(text("comingSoonText"), QStringLiteral("نعمل على إعداد ") + title +
                                             QStringLiteral(" وستكون متاحة في تحديث قادم."));
        _ui->settle(); // the push's transition ends before the back button takes a tap
        _ui->click("backButton");
        QTRY_VERIFY(_ui->showsOnTop("aboutScreen"));
    }

private:
    // Uses the date in the value's own zone without converting it, and pads month and day to two
    // digits: March 4 becomes "2026/03/04".
    static QString profileDate(const QDateTime& date) {
        return QStringLiteral("%1/%2/%3")
            .arg(date.date().year())
            .arg(date.date().month(), 2, 10, QLatin1Char('0'))
            .arg(date.date().day(), 2, 10, QLatin1Char('0'));
    }
    // An item that is not visible yields a marker with its name instead of a null access, so a
    // comparison fails readably and QTRY_COMPARE can keep polling until the item appears.
    QString text(const QString& name) const {
        QQuickItem* item = _ui->find(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // Needs the home screen on top. It returns with the account still loading, so a test publishes
    // the outcome it wants.
    void openProfile() {
        _ui->click("profileButton");
        QTRY_VERIFY(_ui->showsOnTop("profileScreen"));
        QTRY_VERIFY(_ui->profile());
        _ui->settle();
    }
    void openAbout() {
        _ui->click("aboutButton");
        QTRY_VERIFY(_ui->showsOnTop("aboutScreen"));
        _ui->settle();
    }

    std::unique_ptr<ViewHarness> _ui;
};

QTEST_MAIN(TestAccountScreens)
#include "test_account_screens.moc"
