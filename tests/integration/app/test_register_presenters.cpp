// The registration screens' presenters over the real holders, service and HTTPS client against
// the scripted loopback server: what a submit sends and when it sends nothing, what each
// outcome shows, and what a bot link's outcome opens.
#include "app/account_form_presenter.h"
#include "app/link_actions.h"
#include "app/notice_center.h"
#include "app/register_intro_presenter.h"
#include "bloc/register/register_cubit.h"
#include "bloc/register/register_link_cubit.h"
#include "constants.h"
#include "recording_link_opener.h"
#include "services/api_client.h"
#include "services/register_service.h"
#include "test_https_server.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(AccountFormPresenter::Texts)

namespace {

using Field = AccountFormPresenter::Field;
using Texts = AccountFormPresenter::Texts;
using FieldTexts = QMap<Field, QString>;

const QString registerPath = ApiConstants::registerAccount;
const QString linkPath = ApiConstants::generateRegisterLink;
// A text that occurs nowhere else in the record, so finding it in a request body can only mean
// that the key itself was sent there.
const QString key = QStringLiteral("rk_form-KEY");

// Gives a form that passes every rule; the callback then changes what a row is about, so a refusal
// can only come from that change.
Texts validTexts(const std::function<void(Texts&)>& change = {}) {
    Texts texts{.lastName = "الخطيب",
                .firstName = "أحمد",
                .username = "ahmad_k",
                .phoneNumber = "0912345678",
                .password = "Secret123",
                .confirm = "Secret123"};
    if (change)
        change(texts);
    return texts;
}

} // namespace

// The server, service, opener and notices live for the whole run, while each test builds its own
// cubit and presenter. A submit passes from presenter to cubit to service to client; the test
// turns the event loop until busy() or loading() falls, then compares the requests and the signals
// or notices.
class TestRegisterPresenters : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHttpsServer> server;
    std::shared_ptr<RegisterService> service;
    std::shared_ptr<RecordingLinkOpener> opener;
    std::unique_ptr<NoticeCenter> notices;
    // Built on *notices and declared after it, so it is destroyed first.
    std::unique_ptr<LinkActions> links;

private slots:
    void initTestCase() {
        // Comes before the ApiClient, which is given no address and relies on the defaults this
        // call points at the server.
        server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(server->isListening());
        service = std::make_shared<RegisterService>(std::make_shared<ApiClient>(nullptr));
        opener = std::make_shared<RecordingLinkOpener>();
        // From here on links go to the recorder, which notes them and answers as acceptAll() says.
        // The fixture keeps its own share so that tests can read what was opened.
        LinkOpener::replace(opener);
        notices = std::make_unique<NoticeCenter>(Clock::system());
        links = std::make_unique<LinkActions>(*notices);
        // Installed as plain pointers: the fixture stays the owner and has to outlive their use.
        NoticeCenter::install(notices.get());
        LinkActions::install(links.get());
    }
    void cleanupTestCase() { LinkOpener::replace(nullptr); }
    // Also hides the notice, since botLink() reads shown() and would otherwise see the one from
    // the row before.
    void init() {
        server->clearScript();
        server->clearRequests();
        opener->opened.clear();
        opener->acceptAll(true);
        notices->hide();
    }

    // The account goes out once, as one record with the key; a field that breaks its rule, a
    // missing key or a submission on its way keeps it home.
    void formSubmit_data() {
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<QString>("registrationKey");
        QTest::addColumn<bool>("sent");
        QTest::newRow("valid") << validTexts() << key << true;
        // The request must carry the trimmed names: "ahmad_k " arrives as "ahmad_k".
        QTest::newRow("spaces around the names are the service's to trim")
            << validTexts([](Texts& texts) {
                   texts.firstName = " أحمد ";
                   texts.username = "ahmad_k ";
               })
            << key << true;
        QTest::newRow("passwords differ")
            << validTexts([](Texts& texts) { texts.confirm = "Secret124"; }) << key << false;
        QTest::newRow("short phone")
            << validTexts([](Texts& texts) { texts.phoneNumber = "0912"; }) << key << false;
        QTest::newRow("empty first name")
            << validTexts([](Texts& texts) { texts.firstName = ""; }) << key << false;
        QTest::newRow("no key") << validTexts() << QString() << false;
    }
    void formSubmit() {
        QFETCH(Texts, texts);
        QFETCH(QString, registrationKey);
        QFETCH(bool, sent);
        // Set for the refused rows too, so a request sent by mistake would be answered and
        // counted.
        server->route("POST", registerPath, ScriptedAnswer::envelope(201, "created"));
        RegisterCubit cubit(service);
        AccountFormPresenter form;
        form.setRegistration(&cubit);
        form.setRegistrationKey(registrationKey);

        QCOMPARE(form.submit(texts), sent);
        if (!sent) {
            QVERIFY(!form.busy());
            // Turns the event loop for a while; without it a request wrongly started would not yet
            // have reached the server, and the count of 0 would prove nothing.
            QTest::qWait(100);
            QCOMPARE(server->requestCount(), 0);
            return;
        }
        QVERIFY(form.busy());
        QVERIFY(!form.submit(texts)); // on its way already
        QTRY_VERIFY(!form.busy());
        // One request after two submits shows that the refused one was not queued for later.
        QCOMPARE(server->requestCount(), 1);
        const RecordedRequest request = server->lastRequest();
        QCOMPARE(request.header("register-key"), std::optional<QByteArray>(key.toUtf8()));
        const QJsonObject body = request.json().toObject();
        QCOMPARE(body.value("first_name").toString(), QStringLiteral("أحمد"));
        QCOMPARE(body.value("last_name").toString(), QStringLiteral("الخطيب"));
        QCOMPARE(body.value("username").toString(), QStringLiteral("ahmad_k"));
        QCOMPARE(body.value("phone_number").toString(), QStringLiteral("0912345678"));
        QCOMPARE(body.value("password").toString(), QStringLiteral("Secret123"));
        // The key travels in the header and must not be repeated in the record.
        QVERIFY(!request.body.contains(key.toUtf8()));
    }

    // What each answer shows: the success dialog, field texts under their fields (which block a
    // new submit until edited), or the general text in the error dialog.
    void formOutcome_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<FieldTexts>("serverTexts");
        QTest::addColumn<QString>("dialogText");
        QTest::newRow("created") << ScriptedAnswer::envelope(201, "created") << true << FieldTexts{}
                                 << QString();
        // The server may name the field phone, or phone_number as in the next row; both land on
        // Field::PhoneNumber. The English message is turned into an Arabic text.
        QTest::newRow("phone used")
            << ScriptedAnswer::envelope(
                   422, "Validation failed",
                   QJsonObject{{"error_code", "VALIDATION_ERROR"},
                               {"errors", QJsonObject{{"phone", "Phone number is already used"}}}})
            << false << FieldTexts{{Field::PhoneNumber, "رقم الهاتف مسجل مسبقاً"}} << QString();
        // Five texts come back at once and each goes to its own field; Confirm is not among them.
        QTest::newRow("every field refused")
            << ScriptedAnswer::envelope(
                   422, "Validation failed",
                   QJsonObject{
                       {"error_code", "VALIDATION_ERROR"},
                       {"errors", QJsonObject{{"last_name", "Last name must be between"},
                                              {"first_name", "First name must be between"},
                                              {"username", "Username is already registered"},
                                              {"phone_number", "Invalid phone number format"},
                                              {"password", "Password is required"}}}})
            << false
            << FieldTexts{{Field::LastName, "يجب أن يكون اسم العائلة بين 3 و 50 حرفاً"},
                          {Field::FirstName, "يجب أن يكون الاسم الأول بين 3 و 50 حرفاً"},
                          {Field::Username, "اسم المستخدم مسجل مسبقاً"},
                          {Field::PhoneNumber, "صيغة رقم الهاتف غير صحيحة"},
                          {Field::Password, "كلمة المرور مطلوبة"}}
            << QString();
        // A failure without field errors leaves the fields alone and goes to the dialog.
        QTest::newRow("expired key")
            << ScriptedAnswer::envelope(400, "Registration key not found or expired") << false
            << FieldTexts{} << QStringLiteral("رمز التسجيل غير موجود أو منتهي الصلاحية");
    }
    void formOutcome() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(bool, success);
        QFETCH(FieldTexts, serverTexts);
        QFETCH(QString, dialogText);
        server->route("POST", registerPath, answer);
        RegisterCubit cubit(service);
        AccountFormPresenter form;
        form.setRegistration(&cubit);
        form.setRegistrationKey(key);
        QSignalSpy succeeded(&form, &AccountFormPresenter::successDialogRequested);
        QSignalSpy refused(&form, &AccountFormPresenter::fieldsRefused);
        QSignalSpy failed(&form, &AccountFormPresenter::failureDialogRequested);
        QSignalSpy textsChanged(&form, &AccountFormPresenter::serverTextsChanged);

        QVERIFY(form.submit(validTexts()));
        QTRY_VERIFY(!form.busy());
        QCOMPARE(succeeded.size(), success ? 1 : 0);
        QCOMPARE(form.serverTexts(), serverTexts);
        // A failure signals the change once even when it brings no field text, as in the expired
        // key row; a success does not signal it.
        QCOMPARE(textsChanged.size(), success ? 0 : 1);
        QCOMPARE(refused.size(), serverTexts.isEmpty() ? 0 : 1);
        QCOMPARE(failed.size(), dialogText.isEmpty() ? 0 : 1);
        if (!dialogText.isEmpty())
            QCOMPARE(failed.first().first().toString(), dialogText);

        // A field text stands until its field is edited; meanwhile nothing is sent again.
        // Editing drops the field's text and tells the fields to check again (once); an edit of
        // a password field checks the whole form, as both passwords hold text.
        for (auto it = serverTexts.cbegin(); it != serverTexts.cend(); ++it) {
            // The field holds a valid text, so the message can only be the server's and not one of
            // the form's own rules.
            const QString typed = validTexts().of(it.key());
            QCOMPARE(form.messageFor(it.key(), typed), it.value());
            // Blocked although all texts are valid: one server text still standing is enough. In
            // the row with five, the fifth pass is still blocked by the last one.
            QVERIFY(!form.submit(validTexts()));
            // Read after the refused submit, so only the edits are measured.
            const qsizetype changesBefore = textsChanged.size();
            QCOMPARE(form.edit(it.key(), validTexts().password, validTexts().confirm),
                     it.key() == Field::Password);
            QCOMPARE(textsChanged.size(), changesBefore + 1);
            QCOMPARE(form.messageFor(it.key(), typed), QString());
            // The text is already gone, so this edit has nothing to drop and stays silent.
            form.edit(it.key(), validTexts().password, validTexts().confirm);
            QCOMPARE(textsChanged.size(), changesBefore + 1);
        }
        QVERIFY(form.serverTexts().isEmpty());
        // Still the first request alone: the submits refused in the loop sent nothing.
        QCOMPARE(server->requestCount(), 1);
    }

    // Editing a password field checks the whole form once both hold text.
    void editChecksTheWholeForm_data() {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("wholeForm");
        // The result says whether to check the form, not whether the passwords agree: "a" and "b"
        // give true. One empty password field is enough for false, and an edit of the username
        // gives false although both hold text.
        QTest::newRow("password, both filled") << Field::Password << "a"
                                               << "b" << true;
        QTest::newRow("confirm, both filled") << Field::Confirm << "a"
                                              << "a" << true;
        QTest::newRow("password, confirm empty") << Field::Password << "a"
                                                 << "" << false;
        QTest::newRow("confirm, password empty") << Field::Confirm << ""
                                                 << "b" << false;
        QTest::newRow("another field") << Field::Username << "a"
                                       << "b" << false;
    }
    void editChecksTheWholeForm() {
        QFETCH(Field, field);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(bool, wholeForm);
        // No cubit and no key are set, as the decision rests on the arguments alone.
        AccountFormPresenter form;
        QCOMPARE(form.edit(field, password, confirm), wholeForm);
    }

    // A ready bot link opens in Telegram; a refused one or a failure shows its red notice; the
    // holder is ready for the next press either way.
    void botLink_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("firstOpened");
        QTest::addColumn<QString>("notice");
        const auto ready = ScriptedAnswer::envelope(
            200, "ok", QJsonObject{{"bot_link", "t.me/ZelmoraBot?start=r"}});
        QTest::newRow("opened") << ready << true << "https://t.me/ZelmoraBot?start=r" << QString();
        // The link is tried and recorded all the same; the refusal is what brings up the notice.
        QTest::newRow("no Telegram") << ready << false << "https://t.me/ZelmoraBot?start=r"
                                     << "تعذّر فتح تطبيق تيليجرام، تأكد من تثبيته";
        QTest::newRow("server down")
            << ScriptedAnswer::text(502, "<html>bad gateway</html>", "text/html") << true
            << QString() << "الخادم غير متاح حالياً، حاول لاحقاً";
    }
    void botLink() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(bool, accept);
        QFETCH(QString, firstOpened);
        QFETCH(QString, notice);
        server->route("POST", linkPath, answer);
        opener->acceptAll(accept);
        RegisterLinkCubit cubit(service);
        RegisterIntroPresenter intro;
        intro.setLink(&cubit);

        intro.requestLink();
        QVERIFY(intro.loading());
        intro.requestLink(); // one fetch at a time
        QTRY_VERIFY(!intro.loading());
        QCOMPARE(server->requestCount(), 1);
        // value(0) gives an empty string for an empty list, which is what the row without a link
        // expects. Later attempts, if any, are not compared.
        QCOMPARE(opener->openedTexts().value(0), firstOpened);
        QCOMPARE(notices->shown(), !notice.isEmpty());
        if (!notice.isEmpty()) {
            QVERIFY(notices->failure());
            QCOMPARE(notices->text(), notice);
        }
        // Back in the initial state after success and failure alike, so the next press can start a
        // new fetch.
        QVERIFY(std::holds_alternative<RegisterLinkInitial>(cubit.state()));
    }
};

QTEST_MAIN(TestRegisterPresenters)
#include "test_register_presenters.moc"
