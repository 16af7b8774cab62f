#include "app/profile_presenter.h"

#include "app/holder_follow.h"
#include "bloc/profile/profile_contract.h"
#include "bloc/state_holder.h"
#include "desktop/desktop_texts.h"

namespace {

QVariantMap row(const char* icon, const QString& label, const QString& value) {
    return {{QStringLiteral("icon"), QString::fromLatin1(icon)},
            {QStringLiteral("label"), label},
            {QStringLiteral("value"), value}};
}

std::optional<QDateTime> dateIn(const QVariantMap& state, QLatin1StringView key) {
    const QVariant value = state.value(key);
    const QDateTime date = value.toDateTime();
    if (value.isNull() || !date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

ProfilePresenter::ProfilePresenter(QObject* parent) : QObject(parent) {}

QString ProfilePresenter::formatDate(const QDateTime& date) {
    const QDate day = date.date();
    return QStringLiteral("%1/%2/%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

bool ProfilePresenter::sameDate(const QDateTime& a, const QDateTime& b) {
    const bool aUtc = a.timeSpec() == Qt::UTC;
    const bool bUtc = b.timeSpec() == Qt::UTC;
    return aUtc == bUtc && a == b;
}

QVariantList ProfilePresenter::rowsOf(const QVariantMap& profileState) {
    using namespace ProfileContract;
    if (kindOf(profileState) != Kind::loaded)
        return {};
    const bool premium = profileState.value(Key::isPremium).toBool();
    QVariantList rows{
        row("badge", tr("اسم المستخدم"), profileState.value(Key::username).toString()),
        row("premium", tr("نوع الاشتراك"), premium ? tr("مدفوع") : tr("مجاني")),
    };
    const std::optional<QDateTime> premiumUntil = dateIn(profileState, Key::premiumUntil);
    const std::optional<QDateTime> expiresAt = dateIn(profileState, Key::expiresAt);
    if (premiumUntil)
        rows << row("calendar-check", tr("ينتهي الاشتراك في"), formatDate(*premiumUntil));
    if (expiresAt && !(premiumUntil && sameDate(*expiresAt, *premiumUntil)))
        rows << row("clock", tr("صلاحية الحساب حتى"), formatDate(*expiresAt));
    return rows;
}

QString ProfilePresenter::initialOf(const QString& username) {
    if (username.isEmpty())
        return tr("؟");
    // One whole character, even outside the basic plane.
    const qsizetype length = username.at(0).isHighSurrogate() && username.size() > 1 ? 2 : 1;
    return username.left(length).toUpper();
}

void ProfilePresenter::setProfile(QObject* profile) {
    if (!followHolder(_profile, profile, this, &ProfilePresenter::read))
        return;
    emit inputsChanged();
    read();
}

void ProfilePresenter::read() {
    _state = holderState(_profile);
    emit changed();
}

QString ProfilePresenter::view() const {
    const QString kind = kindOf(_state);
    if (kind == ProfileContract::Kind::loaded)
        return QStringLiteral("loaded");
    if (kind == ProfileContract::Kind::failure)
        return QStringLiteral("failure");
    return QStringLiteral("loading");
}

QString ProfilePresenter::failureMessage() const {
    return _state.value(ProfileContract::Key::message).toString();
}

QString ProfilePresenter::username() const {
    return _state.value(ProfileContract::Key::username).toString();
}

bool ProfilePresenter::premium() const {
    return _state.value(ProfileContract::Key::isPremium).toBool();
}

QString ProfilePresenter::badgeText() const {
    return premium() ? tr("اشتراك مدفوع") : tr("حساب مجاني");
}

QString ProfilePresenter::settingsLabel() const {
    return DesktopTexts::settingsTitle();
}

void ProfilePresenter::reload() {
    if (_profile)
        QMetaObject::invokeMethod(_profile, ProfileContract::Command::reload);
}
