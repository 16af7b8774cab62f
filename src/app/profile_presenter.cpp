/*
 * Turns the profile holder's state into the values and rows the screen binds to. Each stateChanged
 * runs readProfile(), which rebuilds the row model and then emits changed; the other getters keep
 * no copy and read the holder's current state when asked. Without a holder they fall back to empty
 * texts, the free badge and the loading view.
 */
#include "app/profile_presenter.h"

#include "desktop/desktop_texts.h"

namespace {

// An absent date and an invalid one both become nullopt, so rowsOf() needs one test and never
// formats an invalid date.
std::optional<QDateTime> validDate(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid())
        return std::nullopt;
    return date;
}

} // namespace

ProfilePresenter::ProfilePresenter(QObject* parent) : QObject(parent) {
    setProfile(_own.get());
}

// Month and day are padded to two digits and the year is not: 5 March 2025 gives "2025/03/05".
// date() is taken in the date-time's own time spec, so the day does not shift.
QString ProfilePresenter::formatDate(const QDateTime& date) {
    const QDate day = date.date();
    return QStringLiteral("%1/%2/%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Comparing with == looks at the instant alone, so a UTC time and a local time for the same moment
// would be equal although their printed days can differ. The time spec test keeps those two apart.
bool ProfilePresenter::sameDate(const QDateTime& a, const QDateTime& b) {
    const bool aUtc = a.timeSpec() == Qt::UTC;
    const bool bUtc = b.timeSpec() == Qt::UTC;
    return aUtc == bUtc && a == b;
}

QList<InfoRowsModel::Row> ProfilePresenter::rowsOf(const UserProfile& profile, bool premium) {
    QList<InfoRowsModel::Row> rows{
        InfoRowsModel::Row{QStringLiteral("badge"), tr("اسم المستخدم"), profile.username},
        InfoRowsModel::Row{QStringLiteral("premium"), tr("نوع الاشتراك"),
                           premium ? tr("مدفوع") : tr("مجاني")},
    };
    const std::optional<QDateTime> premiumUntil = validDate(profile.premiumUntil);
    const std::optional<QDateTime> expiresAt = validDate(profile.expiresAt);
    if (premiumUntil)
        rows << InfoRowsModel::Row{QStringLiteral("calendar-check"), tr("ينتهي الاشتراك في"),
                                   formatDate(*premiumUntil)};
    // The account's expiry is left out only when it repeats the subscription's end: two equal UTC
    // dates give one row, while an expiry without a subscription end still gets its own.
    if (expiresAt && !(premiumUntil && sameDate(*expiresAt, *premiumUntil)))
        rows << InfoRowsModel::Row{QStringLiteral("clock"), tr("صلاحية الحساب حتى"),
                                   formatDate(*expiresAt)};
    return rows;
}

// "sara" gives "S". A surrogate pair takes two QChars, and a lone high surrogate that is the whole
// name takes one.
QString ProfilePresenter::initialOf(const QString& username) {
    if (username.isEmpty())
        return tr("؟");
    // One whole character, even outside the basic plane.
    const qsizetype length = username.at(0).isHighSurrogate() && username.size() > 1 ? 2 : 1;
    return username.left(length).toUpper();
}

// Reads the new holder at once instead of waiting for its next signal; a null holder clears the
// rows.
void ProfilePresenter::setProfile(ProfileCubit* profile) {
    if (_profile)
        disconnect(_profile, nullptr, this, nullptr);
    _profile = profile;
    if (profile)
        connect(profile, &ProfileCubit::stateChanged, this, &ProfilePresenter::readProfile);
    readProfile();
}

void ProfilePresenter::readProfile() {
    const UserProfile* profile = loaded();
    // The rows are replaced before changed is emitted, so a handler of that signal already finds
    // the new ones.
    _rows.setRows(profile ? rowsOf(*profile, premium()) : QList<InfoRowsModel::Row>{});
    emit changed();
}

// The pointer leads into the holder's own state and holds only until that state changes, so
// callers use it at once and do not keep it.
const UserProfile* ProfilePresenter::loaded() const {
    const auto* loaded = _profile ? std::get_if<ProfileLoaded>(&_profile->state()) : nullptr;
    return loaded ? &loaded->profile : nullptr;
}

// Loading is the answer for whatever is neither loaded nor failed, including having no holder.
ProfilePresenter::View ProfilePresenter::view() const {
    if (loaded())
        return Loaded;
    if (_profile && std::holds_alternative<ProfileFailure>(_profile->state()))
        return Failure;
    return Loading;
}

QString ProfilePresenter::failureMessage() const {
    const auto* failure = _profile ? std::get_if<ProfileFailure>(&_profile->state()) : nullptr;
    return failure ? failure->message : QString();
}

QString ProfilePresenter::username() const {
    const UserProfile* profile = loaded();
    return profile ? profile->username : QString();
}

bool ProfilePresenter::premium() const {
    return _profile && _profile->isPremium();
}

QString ProfilePresenter::badgeText() const {
    return premium() ? tr("اشتراك مدفوع") : tr("حساب مجاني");
}

QString ProfilePresenter::settingsLabel() const {
    return DesktopTexts::settingsTitle();
}

void ProfilePresenter::reload() {
    // Runs on its own; the outcome arrives as the holder's next states.
    if (_profile)
        _profile->load();
}
