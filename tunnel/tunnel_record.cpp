/*
 * Turns a tunnel's state into JSON in the state folder and back, so that a later run of the
 * service can pick it up. TunnelRecord converts: toJson() writes the fields, and fromJson() checks
 * them on the way back and stops at the first one it refuses, with a reason. TunnelRecordStore
 * does the file work: save() puts a record through fromJson() before replaceFile() writes it, and
 * load() applies the same checks again. The copies of resolv.conf and src_valid_mark are files of
 * their own, which load() and remove() leave alone. The store holds only the folder's path;
 * prepare() is what checks that folder, so it belongs before the other calls.
 */
#include "tunnel_record.h"

#include "tunnel_error.h"
#include "wg_quick_config.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTunnelRecordStore, "TunnelRecordStore")

namespace {

// In bytes. save() and load() both compare with "larger than", so a record of exactly 65536 bytes
// can still be written and read.
constexpr qint64 maxRecordSize = 64 * 1024;
constexpr qsizetype maxSettingLines = 64;

// Accepts 1 to 15 characters, as a Linux interface name has 16 bytes including its closing zero.
// The test against 128 narrows isLetterOrNumber(), which also accepts letters of other alphabets,
// to ASCII. A leading "-" is refused because a command line tool would take the name for an
// option: "wg-0" passes, "-wg0" does not.
bool isInterfaceName(const QString& name) {
    if (name.isEmpty() || name.size() > 15)
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-' && c != u'.')
            return false;
    return !name.startsWith(u'-');
}

// JSON numbers arrive as doubles, which hold every 32-bit integer exactly. The range is tested
// before the cast, since casting a double that does not fit is undefined. The round trip through
// qint64 then finds fractions: 100.5 becomes 100, differs and is refused.
std::optional<quint32> readU32(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number < 0 || number > 4294967295.0 || number != double(qint64(number)))
        return std::nullopt;
    return quint32(qint64(number));
}

QJsonObject savedResolvConfJson(const TunnelRecord::SavedResolvConf& saved) {
    using Kind = TunnelRecord::SavedResolvConf::Kind;
    QJsonObject json{{"kind", saved.kind == Kind::File      ? "file"
                              : saved.kind == Kind::Symlink ? "symlink"
                                                            : "absent"}};
    // Base64, because the file may hold bytes that are not valid text, and a JSON string could not
    // carry them unchanged.
    if (saved.kind == Kind::File)
        json.insert("content", QString::fromLatin1(saved.content.toBase64()));
    if (saved.kind == Kind::Symlink)
        json.insert("target", saved.target);
    return json;
}

// The inverse of savedResolvConfJson(). A value that is not an object reads as an empty one, whose
// kind is an empty text, so it ends as a refusal and is never mistaken for "absent", which means
// that there was no file.
std::optional<TunnelRecord::SavedResolvConf> savedResolvConfFromJson(const QJsonValue& value) {
    using Kind = TunnelRecord::SavedResolvConf::Kind;
    const QJsonObject saved = value.toObject();
    const QString kind = saved.value("kind").toString();
    TunnelRecord::SavedResolvConf before;
    if (kind == u"file") {
        // Without the abort option Qt skips invalid characters and decodes the rest, so a damaged
        // copy would come back as different content.
        const auto content = QByteArray::fromBase64Encoding(
            saved.value("content").toString().toLatin1(),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        // An empty text is a valid copy of an empty file. A missing "content" would decode to the
        // same empty bytes, so only the isString() test tells the two apart.
        if (!saved.value("content").isString() || !content)
            return std::nullopt;
        before.kind = Kind::File;
        before.content = content.decoded;
    } else if (kind == u"symlink") {
        before.kind = Kind::Symlink;
        before.target = saved.value("target").toString();
        // A symbolic link cannot have an empty target, and a zero character would cut the path
        // short once it is passed on as a C string.
        if (before.target.isEmpty() || before.target.contains(QChar(0)))
            return std::nullopt;
    } else if (kind != u"absent") {
        return std::nullopt;
    }
    return before;
}

// Written aside and renamed over: a reader never sees half a file. No fsync: the state folder
// lives in /run, which a reboot empties anyway.
bool replaceFile(const QString& path, const QByteArray& content) {
    // In the same folder as the target, because rename() replaces a file in one step only within
    // one file system. A leftover from an interrupted call is emptied by Truncate.
    const QString temporary = path + QStringLiteral(".new");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ::fchmod(file.handle(), 0600);
    const bool written = file.write(content) == content.size();
    file.close();
    // When either step fails, the earlier file at the path stays as it was and only the temporary
    // one is removed.
    if (!written || ::rename(QFile::encodeName(temporary).constData(),
                             QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

const QString resolvConfBackup = QStringLiteral("/resolv.conf.saved");
const QString srcValidMarkBackup = QStringLiteral("/src_valid_mark.saved");

// No value means missing, unreadable or too large; an empty file gives an empty array instead.
std::optional<QByteArray> readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxRecordSize)
        return std::nullopt;
    return file.readAll();
}

} // namespace

// These texts are the stored format, and fromJson() finds a kind by comparing with them: changing
// one makes records already on disk unreadable. A new kind needs a case here and an entry in the
// list in fromJson(), or save() will refuse its rules.
QString TunnelRecord::ruleKindName(Rule::Kind kind) {
    switch (kind) {
    case Rule::Kind::NotFwmark:
        return QStringLiteral("not-fwmark");
    case Rule::Kind::SuppressMain:
        return QStringLiteral("suppress-main");
    case Rule::Kind::MarkedToMain:
        return QStringLiteral("marked-to-main");
    case Rule::Kind::ToTable:
        return QStringLiteral("to-table");
    case Rule::Kind::ToMainSuppressed:
        return QStringLiteral("to-main-suppressed");
    }
    return {};
}

// Stored texts like those of ruleKindName(), matched in the same way against the list of phases in
// fromJson().
QString TunnelRecord::phaseName(Phase phase) {
    switch (phase) {
    case Phase::BringingUp:
        return QStringLiteral("bringing-up");
    case Phase::Up:
        return QStringLiteral("up");
    case Phase::TearingDown:
        return QStringLiteral("tearing-down");
    case Phase::Blocked:
        return QStringLiteral("blocked");
    }
    return {};
}

// Fields not copied keep their defaults, so the result names no rules, engine process, DNS tool or
// settings to undo. The interface name has to stay even though the interface is gone: fromJson()
// refuses an empty one, and save() would throw.
TunnelRecord TunnelRecord::blockedRemainder() const {
    TunnelRecord blocked;
    blocked.phase = Phase::Blocked;
    blocked.interfaceName = interfaceName;
    blocked.startedAtMs = startedAtMs;
    blocked.killSwitch = true;
    blocked.killSwitchHolds = killSwitchHolds;
    blocked.owner = owner;
    return blocked;
}

QJsonObject TunnelRecord::toJson() const {
    QJsonArray ruleArray;
    for (const Rule& rule : rules) {
        // The casts are needed because QJsonValue has no constructor for unsigned numbers; qint64
        // holds every quint32, so 4294967295 does not turn negative.
        QJsonObject object{{"family", rule.family},
                           {"kind", ruleKindName(rule.kind)},
                           {"table", qint64(rule.table)},
                           {"fwmark", qint64(rule.fwMark)}};
        // Written whenever it is set, whatever the kind. A destination on a kind that takes none
        // is therefore caught by fromJson() when save() checks the record.
        if (rule.to)
            object.insert("to", rule.to->toString());
        ruleArray.append(object);
    }
    QJsonObject json{{"phase", phaseName(phase)},
                     {"interface", interfaceName},
                     {"engine", WireGuardEngine::kindName(engine)},
                     {"enginePid", enginePid},
                     {"startedAtMs", startedAtMs},
                     {"rules", ruleArray},
                     {"dns", dnsTool},
                     {"killSwitch", killSwitch},
                     {"killSwitchHolds", killSwitchHolds},
                     {"owner", qint64(owner)}};
    // Optional values are left out rather than written as null, since fromJson() decides by
    // contains(), which is true for a null as well.
    if (srcValidMarkBefore)
        json.insert("srcValidMarkBefore", QString::fromLatin1(*srcValidMarkBefore));
    json.insert("settings", QJsonArray::fromStringList(settings));
    if (resolvConfBefore)
        json.insert("resolvConfBefore", savedResolvConfJson(*resolvConfBefore));
    return json;
}

// The error must not be null. It is written only through fail(), so it stays untouched on success,
// and save() relies on that.
std::optional<TunnelRecord> TunnelRecord::fromJson(const QJsonObject& json, QString* error) {
    auto fail = [error](const char* what) {
        *error = QString::fromLatin1(what);
        return std::nullopt;
    };
    TunnelRecord record;
    if (json.contains("phase")) {
        const QString phase = json.value("phase").toString();
        const auto known = {Phase::BringingUp, Phase::Up, Phase::TearingDown, Phase::Blocked};
        const auto match = std::find_if(known.begin(), known.end(),
                                        [&phase](Phase p) { return phaseName(p) == phase; });
        if (match == known.end())
            return fail("bad phase");
        record.phase = *match;
    }
    record.interfaceName = json.value("interface").toString();
    if (!isInterfaceName(record.interfaceName))
        return fail("bad interface name");
    const QString engine = json.value("engine").toString();
    if (engine == WireGuardEngine::kindName(WireGuardEngine::Kind::Kernel))
        record.engine = WireGuardEngine::Kind::Kernel;
    else if (engine == WireGuardEngine::kindName(WireGuardEngine::Kind::Userspace))
        record.engine = WireGuardEngine::Kind::Userspace;
    else
        return fail("bad engine");
    // A missing value or one that is not an integer reads as 0, the default of both fields.
    record.enginePid = json.value("enginePid").toInteger();
    record.startedAtMs = json.value("startedAtMs").toInteger();
    for (const QJsonValue& value : json.value("rules").toArray()) {
        const QJsonObject object = value.toObject();
        Rule rule;
        // Anything that is not an integer reads as 0 here, which the test for 4 or 6 below then
        // refuses.
        rule.family = object.value("family").toInt();
        const QString kind = object.value("kind").toString();
        const auto table = readU32(object.value("table"));
        const auto mark = readU32(object.value("fwmark"));
        if ((rule.family != 4 && rule.family != 6) || !table || !mark)
            return fail("bad rule");
        const auto known = {Rule::Kind::NotFwmark, Rule::Kind::SuppressMain,
                            Rule::Kind::MarkedToMain, Rule::Kind::ToTable,
                            Rule::Kind::ToMainSuppressed};
        const auto match = std::find_if(known.begin(), known.end(),
                                        [&kind](Rule::Kind k) { return ruleKindName(k) == kind; });
        if (match == known.end())
            return fail("bad rule kind");
        rule.kind = *match;
        // These two kinds must carry "to"; for the other three even a null "to" is refused.
        const bool hasDestination =
            rule.kind == Rule::Kind::ToTable || rule.kind == Rule::Kind::ToMainSuppressed;
        if (hasDestination) {
            rule.to = NetValues::parsePrefix(object.value("to").toString(), false);
            // The destination must be of the rule's own family and equal to its own network().
            if (!rule.to || rule.to->family() != rule.family || !(rule.to->network() == *rule.to))
                return fail("bad rule destination");
        } else if (object.contains("to")) {
            return fail("bad rule destination");
        }
        rule.table = *table;
        rule.fwMark = *mark;
        record.rules.append(rule);
    }
    if (json.contains("srcValidMarkBefore")) {
        const QString before = json.value("srcValidMarkBefore").toString();
        // The value must be a text: a JSON number 1 reads as an empty text and is refused.
        if (before != u"0" && before != u"1")
            return fail("bad src_valid_mark");
        record.srcValidMarkBefore = before.toLatin1();
    }
    // Read back through the configuration reader before use; here only their shape is checked.
    const QJsonArray settings = json.value("settings").toArray();
    if (settings.size() > maxSettingLines)
        return fail("too many settings");
    for (const QJsonValue& value : settings) {
        const QString line = value.toString();
        // Each entry has to stay a single line, and without "[" it cannot open another section,
        // such as a peer's, when the lines are read as a configuration.
        if (!value.isString() || line.size() > maxSettingLineLength || line.contains(u'\n') ||
            line.contains(u'['))
            return fail("bad setting");
        record.settings.append(line);
    }
    const QJsonValue killSwitch = json.value("killSwitch");
    // A missing key counts as false, while a null or a text such as "true" is refused instead of
    // quietly turning into false.
    if (!killSwitch.isUndefined() && !killSwitch.isBool())
        return fail("bad kill switch");
    record.killSwitch = killSwitch.toBool();
    const QJsonValue holds = json.value("killSwitchHolds");
    if (!holds.isUndefined() && !holds.isBool())
        return fail("bad kill switch hold");
    record.killSwitchHolds = holds.toBool();
    if (json.contains("owner")) {
        const auto owner = readU32(json.value("owner"));
        // readU32() lets 4294967295 through, but as a uid_t that is -1, which system calls such as
        // chown() take as "no user given".
        if (!owner || *owner == quint32(-1))
            return fail("bad owner");
        record.owner = uid_t(*owner);
    }
    record.dnsTool = json.value("dns").toString();
    if (!record.dnsTool.isEmpty() && record.dnsTool != u"resolvectl" &&
        record.dnsTool != u"resolvconf" && record.dnsTool != u"resolv.conf")
        return fail("bad dns tool");
    if (json.contains("resolvConfBefore")) {
        record.resolvConfBefore = savedResolvConfFromJson(json.value("resolvConfBefore"));
        if (!record.resolvConfBefore)
            return fail("bad saved resolv.conf");
    }
    return record;
}

TunnelRecordStore::TunnelRecordStore(QString stateDir) : _dir(std::move(stateDir)) {}

QString TunnelRecordStore::path() const {
    return _dir + QStringLiteral("/tunnel.json");
}

// Throws unless the folder exists, belongs to the service's user and has one of two modes.
// mkpath() creates a folder with the rights the process's umask leaves: 0750 under 027 and 0700
// under 077, both accepted, but 0755 under 022, which is refused below.
void TunnelRecordStore::prepare() const {
    if (!QDir().mkpath(_dir))
        throw TunnelError(QStringLiteral("cannot create the state folder %1").arg(_dir));
    // A record in a folder that someone else could have written into is not trusted: its
    // process ids and rules would be killed and removed as root.
    struct stat info {};
    // lstat() does not follow a link, so a symbolic link in the folder's place is refused even
    // when it leads to a proper folder.
    if (::lstat(QFile::encodeName(_dir).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw TunnelError(QStringLiteral("the state folder %1 is not a folder").arg(_dir));
    if (info.st_uid != ::geteuid())
        throw TunnelError(
            QStringLiteral("the state folder %1 belongs to uid %2, not to the service's user")
                .arg(_dir)
                .arg(info.st_uid));
    // The mask keeps the setuid, setgid and sticky bits, so 02750 does not pass as 0750.
    const mode_t mode = info.st_mode & 07777;
    if (mode != 0700 && mode != 0750)
        throw TunnelError(QStringLiteral("the state folder %1 has mode %2; it must be 0700 or 0750")
                              .arg(_dir)
                              .arg(mode, 4, 8, QLatin1Char('0')));
}

// No record and an unusable one both give no value; only the log tells them apart. An unusable
// file is left where it is.
std::optional<TunnelRecord> TunnelRecordStore::load() const {
    QFile file(path());
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxRecordSize) {
        qCWarning(lcTunnelRecordStore).noquote() << "⚠️ unreadable tunnel record" << path();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    QString error = parseError.errorString();
    std::optional<TunnelRecord> record;
    if (document.isObject())
        record = TunnelRecord::fromJson(document.object(), &error);
    if (!record)
        qCWarning(lcTunnelRecordStore).noquote() << "⚠️ malformed tunnel record:" << error;
    return record;
}

void TunnelRecordStore::save(const TunnelRecord& record) const {
    const QByteArray json = QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact);
    // A record that load() would drop is never written: the tunnel it describes could not be
    // found again.
    QString unreadable;
    if (json.size() > maxRecordSize)
        unreadable = QStringLiteral("it would be larger than %1 bytes").arg(maxRecordSize);
    else if (!TunnelRecord::fromJson(record.toJson(), &unreadable))
        unreadable = QStringLiteral("it could not be read back (%1)").arg(unreadable);
    // Still empty only if both checks passed, as fromJson() writes a reason only when it refuses.
    if (!unreadable.isEmpty())
        throw TunnelError(QStringLiteral("cannot write the tunnel record: ") + unreadable);
    if (!replaceFile(path(), json))
        throw TunnelError(QStringLiteral("cannot write the tunnel record %1").arg(path()));
}

void TunnelRecordStore::saveResolvConfBackup(const TunnelRecord::SavedResolvConf& original) const {
    if (!replaceFile(_dir + resolvConfBackup,
                     QJsonDocument(savedResolvConfJson(original)).toJson(QJsonDocument::Compact)))
        throw TunnelError(QStringLiteral("cannot write %1").arg(_dir + resolvConfBackup));
}

std::optional<TunnelRecord::SavedResolvConf> TunnelRecordStore::loadResolvConfBackup() const {
    const auto content = readSmallFile(_dir + resolvConfBackup);
    if (!content)
        return std::nullopt;
    // Text that is not JSON becomes an empty object, which has no kind and so gives no value.
    return savedResolvConfFromJson(QJsonDocument::fromJson(*content).object());
}

// Stored as the bare bytes, not as JSON. loadSrcValidMarkBackup() accepts exactly "0" or "1", so
// the caller must pass the value without a line end: "1\n" would be written but not loaded.
void TunnelRecordStore::saveSrcValidMarkBackup(const QByteArray& original) const {
    if (!replaceFile(_dir + srcValidMarkBackup, original))
        throw TunnelError(QStringLiteral("cannot write %1").arg(_dir + srcValidMarkBackup));
}

std::optional<QByteArray> TunnelRecordStore::loadSrcValidMarkBackup() const {
    const auto content = readSmallFile(_dir + srcValidMarkBackup);
    if (!content || (*content != "0" && *content != "1"))
        return std::nullopt;
    return content;
}

// Separate from remove(), so the copies can outlive the record. A file that is already gone is no
// error, here or in remove().
void TunnelRecordStore::removeBackups() const {
    QFile::remove(_dir + resolvConfBackup);
    QFile::remove(_dir + srcValidMarkBackup);
}

void TunnelRecordStore::remove() const {
    QFile::remove(path());
}
