/*
 * Lets the user choose between the automatic DNS and up to DnsChoice::maxServers servers of their
 * own. The stored list is the truth and is read afresh at each call; an empty list means
 * automatic. Beside it the presenter keeps one flag, for the moment when own servers were chosen
 * but none saved yet. That flag is lost with the presenter, while saved servers are found again by
 * the next one. install() has to come before a presenter is made, as the flag is first set from
 * the store.
 */
#include "app/dns_settings_presenter.h"

#include "app/notice_center.h"
#include "desktop/desktop_texts.h"
#include "platform/preferences_store.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDnsSettingsPresenter, "DnsSettingsPresenter")

namespace {

// One store shared by all presenters, created empty at first use. Without one, reads give an empty
// list and the writing methods return early.
std::shared_ptr<PreferencesStore>& installedStore() {
    static std::shared_ptr<PreferencesStore> store;
    return store;
}

QString messageFor(DnsChoice::Problem problem) {
    switch (problem) {
    case DnsChoice::Problem::notAnAddress:
        return DesktopTexts::dnsNotAnAddress();
    case DnsChoice::Problem::notAServer:
        return DesktopTexts::dnsNotAServer();
    case DnsChoice::Problem::repeated:
        return DesktopTexts::dnsRepeated();
    }
    // Reached only by a value outside the enum; the switch has no default, so the compiler can
    // warn about a new problem left out.
    return DesktopTexts::dnsNotAnAddress();
}

} // namespace

DnsSettingsPresenter::DnsSettingsPresenter(QObject* parent)
    : QObject(parent), _ownServers(!stored().isEmpty()) {}

void DnsSettingsPresenter::install(std::shared_ptr<PreferencesStore> store) {
    installedStore() = std::move(store);
}

QStringList DnsSettingsPresenter::stored() const {
    const std::shared_ptr<PreferencesStore>& store = installedStore();
    return store ? DnsChoice(store).servers() : QStringList();
}

bool DnsSettingsPresenter::available() const {
    return installedStore() != nullptr;
}

QString DnsSettingsPresenter::title() const {
    return DesktopTexts::dnsServers();
}

// Saved servers come first. With none saved, the flag tells a user who still has to type them from
// one on automatic.
QString DnsSettingsPresenter::summary() const {
    const QStringList servers = stored();
    if (!servers.isEmpty())
        return servers.join(DesktopTexts::dnsServersSeparator());
    return _ownServers ? DesktopTexts::dnsServersToType() : DesktopTexts::dnsServersAutomatic();
}

QStringList DnsSettingsPresenter::entries() const {
    QStringList entries = stored();
    // Pads with blanks so that each input field has an entry: one stored server and a maximum of
    // three give that server and two blanks.
    while (entries.size() < DnsChoice::maxServers)
        entries.append(QString());
    return entries;
}

QStringList DnsSettingsPresenter::fieldLabels() const {
    return {DesktopTexts::dnsFirstServer(), DesktopTexts::dnsSecondServer(),
            DesktopTexts::dnsThirdServer()};
}

QString DnsSettingsPresenter::saveLabel() const {
    return DesktopTexts::dnsSave();
}

// Blanks are allowed as long as something is given, and only the first field reports that nothing
// is. With A, blank, A the third field is called repeated and the first two stay without a
// message.
QString DnsSettingsPresenter::errorFor(int index, const QStringList& entries) const {
    if (index < 0 || index >= entries.size())
        return QString();
    const QString entry = entries.at(index).trimmed();
    if (entry.isEmpty()) {
        const bool noneGiven = std::all_of(entries.begin(), entries.end(),
                                           [](const QString& e) { return e.trimmed().isEmpty(); });
        return index == 0 && noneGiven ? DesktopTexts::dnsNoneGiven() : QString();
    }
    if (const std::optional<DnsChoice::Problem> problem = DnsChoice::problemWith(entry))
        return messageFor(*problem);
    const std::optional<QString> server = DnsChoice::canonical(entry);
    // Canonical forms are compared, so two spellings of one address count as the same. Looking
    // only at earlier fields puts the message on the later copy.
    for (int earlier = 0; earlier < index; ++earlier)
        if (DnsChoice::canonical(entries.at(earlier)) == server)
            return messageFor(DnsChoice::Problem::repeated);
    return QString();
}

void DnsSettingsPresenter::useServerDns() {
    const std::shared_ptr<PreferencesStore>& store = installedStore();
    if (!store)
        return;
    try {
        // The flag changes after the write, so a write that throws leaves it as it was.
        DnsChoice(store).setServers({});
        _ownServers = false;
    } catch (const PreferencesWriteError& error) {
        qCWarning(lcDnsSettingsPresenter).noquote()
            << "❌ could not store the DNS choice:" << error.what();
        if (NoticeCenter* notices = NoticeCenter::installed())
            notices->showFailure(DesktopTexts::settingNotSaved());
    }
    // Sent after a failed write too, so that a view which already switched reads the unchanged
    // choice again.
    emit changed();
}

// Nothing is stored yet; the choice becomes lasting with save().
void DnsSettingsPresenter::useOwnDns() {
    if (!available() || _ownServers)
        return;
    _ownServers = true;
    emit changed();
}

// All or nothing: one field with a message stops the save before anything is written. Blank fields
// are dropped, so blank, A is stored as A alone.
bool DnsSettingsPresenter::save(const QStringList& entries) {
    const std::shared_ptr<PreferencesStore>& store = installedStore();
    if (!store || entries.size() > DnsChoice::maxServers)
        return false;
    QStringList servers;
    for (int index = 0; index < entries.size(); ++index) {
        if (!errorFor(index, entries).isEmpty())
            return false;
        if (const std::optional<QString> server = DnsChoice::canonical(entries.at(index)))
            servers.append(*server);
    }
    // Catches an empty list of entries, for which the loop above never runs. Storing it would
    // switch to automatic.
    if (servers.isEmpty())
        return false;
    try {
        DnsChoice(store).setServers(servers);
    } catch (const PreferencesWriteError& error) {
        qCWarning(lcDnsSettingsPresenter).noquote()
            << "❌ could not store the DNS servers:" << error.what();
        if (NoticeCenter* notices = NoticeCenter::installed())
            notices->showFailure(DesktopTexts::settingNotSaved());
        return false;
    }
    _ownServers = true;
    emit changed();
    if (NoticeCenter* notices = NoticeCenter::installed())
        notices->showInfo(DesktopTexts::dnsSaved());
    return true;
}
