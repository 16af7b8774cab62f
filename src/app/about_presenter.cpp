/*
 * Turns the version gate's state, the application's version and the build's store link into the
 * about screen's texts and actions. The update texts are not stored: they are worked out from the
 * gate's current state at each read, and changed() tells bindings to read again. The version is
 * stored, so it has its own signal and stays blank until loadVersion() succeeds.
 */
#include "app/about_presenter.h"

#include "app/holder_provider.h"
#include "app/link_actions.h"
#include "app/notice_center.h"
#include "bloc/app_gate/app_gate_cubit.h"
#include "build_settings.h"
#include "platform/app_version.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAboutPresenter, "AboutPresenter")

QString AboutPresenter::invitationIntro() {
    return tr("حمّل تطبيق Zelmora VPN للحصول على تصفّح آمن وسريع:");
}

QString AboutPresenter::invitationCopiedText() {
    return tr("تم نسخ نص الدعوة، الصقه حيث تريد لمشاركته");
}

AboutPresenter::AboutPresenter(QObject* parent) : QObject(parent) {
    if (HolderProvider* holders = HolderProvider::installed())
        setGate(holders->appGate());
}

QString AboutPresenter::invitationText(const QString& storeUrl) {
    return invitationIntro() + u'\n' + storeUrl;
}

// Null is allowed and withdraws the offer. The old gate is disconnected first, so setting the same
// gate twice does not connect it twice.
void AboutPresenter::setGate(AppGateCubit* gate) {
    if (_gate)
        disconnect(_gate, nullptr, this, nullptr);
    _gate = gate;
    if (gate)
        connect(gate, &AppGateCubit::stateChanged, this, &AboutPresenter::changed);
    emit changed();
}

// The pointer leads into the gate's own state, so use it at once and do not keep it across a state
// change. It is null without a gate, while the gate is not open, and when an open gate carries no
// offer.
const AppVersionConfig* AboutPresenter::update() const {
    const auto* open = _gate ? std::get_if<AppGateOpen>(&_gate->state()) : nullptr;
    return open && open->update ? &*open->update : nullptr;
}

QString AboutPresenter::versionChip() const {
    return _version.isEmpty() ? tr("الإصدار…") : tr("الإصدار %1").arg(_version);
}

bool AboutPresenter::showUpdate() const {
    return update() != nullptr;
}

QString AboutPresenter::updateText() const {
    const AppVersionConfig* offered = update();
    // A missing version name and an empty one end alike, in the general text without a number.
    const QString latest = offered ? offered->latestVersionName.value_or(QString()) : QString();
    if (latest.isEmpty())
        return tr("تحديث جديد متاح");
    return tr("الإصدار %1 متاح، اضغط للتحديث").arg(latest);
}

void AboutPresenter::loadVersion() {
    const std::optional<AppVersion> version = AppVersionQuery::current();
    if (!version) {
        qCWarning(lcAboutPresenter) << "⚠️ the application version is unknown";
        return;
    }
    // Name 1.4.0 with build number 27 gives 1.4.0 (27). On the failure path above nothing is
    // emitted and the chip keeps its earlier text.
    _version = QStringLiteral("%1 (%2)").arg(version->name, version->buildNumber);
    emit versionChanged();
}

void AboutPresenter::openUpdate() {
    if (LinkActions* links = LinkActions::installed())
        links->openStore(update() ? update()->storeUrl.value_or(QString()) : QString());
}

void AboutPresenter::contactSupport() {
    if (LinkActions* links = LinkActions::installed())
        links->openSupportMail();
}

void AboutPresenter::share() {
    // The desktop has no share sheet: the invitation goes to the clipboard.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(invitationText(QString::fromUtf8(BuildSettings::storeUrl)));
    if (NoticeCenter* notices = NoticeCenter::installed()) {
        notices->hide();
        notices->showInfo(invitationCopiedText());
    }
}
