/*
 * Picks one of three ways to set the tunnel's DNS servers, carries it out, undoes it and checks
 * that it still holds. chooseMethod probes the system and returns a method name; apply takes that
 * name, while revert and isApplied read it from the record's dnsTool, so the record has to carry
 * the name that apply was given. Nothing is remembered here between calls. A failing command in
 * apply surfaces as an exception, one in revert is only logged.
 */
#include "dns_setup.h"

#include "command_runner.h"
#include "resolv_conf_file.h"
#include "tunnel_error.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDnsSetup, "DnsSetup")

namespace DnsSetup {

namespace {

// The record name wg-quick uses, so that resolvconf's interface order treats it as a tunnel.
QString resolvconfName(const QString& interfaceName) {
    return QStringLiteral("tun.") + interfaceName;
}

QString systemResolvConf() {
    return QString::fromLatin1(ResolvConfFile::systemPath);
}

// An installed resolvectl does not prove that the service is up, so its entry under /run has to
// exist as well.
bool resolvedRuns() {
    return !CommandRunner::locate(resolved).isEmpty() &&
           QFileInfo::exists(QStringLiteral("/run/systemd/resolve/io.systemd.Resolve"));
}

// resolv.conf leads to systemd-resolved: a link into its folder, or its stub listener named.
bool resolvConfUsesResolved() {
    const QString path = systemResolvConf();
    // A dangling link has an empty canonical path, so it fails the prefix test and falls through
    // to reading the file.
    if (QFileInfo(path).isSymLink() &&
        QFileInfo(path).canonicalFilePath().startsWith(u"/run/systemd/resolve/"))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // simplified() trims the ends and folds tabs and repeated spaces, so a tab after "nameserver"
    // still matches, while a commented-out line does not.
    for (const QByteArray& line : file.read(64 * 1024).split('\n'))
        if (line.simplified() == "nameserver 127.0.0.53")
            return true;
    return false;
}

// systemd-resolved ships a resolvconf that is resolvectl under another name: it only helps when
// resolved is the one in use.
bool realResolvconf() {
    const QString path = CommandRunner::locate(resolvconf);
    return !path.isEmpty() && !QFileInfo(path).canonicalFilePath().endsWith(u"/resolvectl");
}

// Marks the failure as TunnelFailure::Dns and puts the tool's own error text in the message.
// revert calls CommandRunner directly instead, so a failed command there does not throw.
void run(const QString& what, const QString& tool, const QStringList& arguments,
         const QByteArray& input = {}) {
    const CommandResult result = CommandRunner::run(tool, arguments, input);
    if (!result.ok())
        throw TunnelError(QStringLiteral("could not %1 (%2)").arg(what, result.describe(tool)),
                          TunnelFailure::Dns);
}

} // namespace

QString chooseMethod() {
    if (resolvedRuns() && resolvConfUsesResolved())
        return resolved;
    if (realResolvconf())
        return resolvconf;
    return file;
}

void apply(const QString& method, const QString& interfaceName, const QList<QHostAddress>& servers,
           const QStringList& searchDomains) {
    // Two commands, servers first. If the second one throws, the servers set by the first stay on
    // the interface until revert runs.
    if (method == resolved) {
        QStringList dns{QStringLiteral("dns"), interfaceName};
        for (const QHostAddress& server : servers)
            dns.append(server.toString());
        run(QStringLiteral("set the DNS servers through systemd-resolved"), resolved, dns);
        // "~." routes every query to the tunnel's servers, not only the search domains.
        run(QStringLiteral("set the DNS domains through systemd-resolved"), resolved,
            QStringList{QStringLiteral("domain"), interfaceName, QStringLiteral("~.")} +
                searchDomains);
        return;
    }
    if (method == resolvconf) {
        QByteArray input;
        for (const QHostAddress& server : servers)
            input += "nameserver " + server.toString().toLatin1() + '\n';
        if (!searchDomains.isEmpty())
            input += "search " + searchDomains.join(u' ').toLatin1() + '\n';
        run(QStringLiteral("set the DNS servers through resolvconf"), resolvconf,
            {QStringLiteral("-a"), resolvconfName(interfaceName), QStringLiteral("-m"),
             QStringLiteral("0"), QStringLiteral("-x")},
            input);
        return;
    }
    // Any name other than the two above ends up here, even an unknown one, whereas revert ignores
    // an unknown name and isApplied reports false for it. Pass only the constants of this
    // namespace.
    ResolvConfFile::write(systemResolvConf(), ResolvConfFile::textFor(servers, searchDomains));
}

void revert(const TunnelRecord& record) {
    const QString& method = record.dnsTool;
    if (method == file) {
        // Without a saved original there is nothing to go back to, so the file is left as it is.
        if (record.resolvConfBefore)
            ResolvConfFile::restore(systemResolvConf(), *record.resolvConfBefore);
        return;
    }
    CommandResult result;
    if (method == resolved)
        result = CommandRunner::run(method, {QStringLiteral("revert"), record.interfaceName});
    else if (method == resolvconf)
        result =
            CommandRunner::run(method, {QStringLiteral("-d"), resolvconfName(record.interfaceName),
                                        QStringLiteral("-f")});
    else
        return;
    if (!result.ok())
        qCWarning(lcDnsSetup).noquote()
            << "⚠️ could not revert DNS:" << result.describe(method);
}

bool isApplied(const TunnelRecord& record) {
    const QString& method = record.dnsTool;
    if (method.isEmpty())
        return true;
    if (method == file)
        return record.resolvConfBefore && ResolvConfFile::holdsOurs(systemResolvConf());
    if (method == resolvconf) {
        // Debian's resolvconf and openresolv keep each interface's lines in a file of its own.
        const QString name = resolvconfName(record.interfaceName);
        return QFileInfo::exists(QStringLiteral("/run/resolvconf/interface/") + name) ||
               QFileInfo::exists(QStringLiteral("/run/resolvconf/interfaces/") + name);
    }
    if (method == resolved) {
        const CommandResult result =
            CommandRunner::run(method, {QStringLiteral("dns"), record.interfaceName});
        // "Link 7 (zelmora_wg): 10.66.0.1 fd66::1"
        const QString shown = QString::fromLatin1(result.standardOutput);
        const qsizetype colon = shown.indexOf(u"):");
        return result.ok() && colon >= 0 && !shown.mid(colon + 2).trimmed().isEmpty();
    }
    return false;
}

} // namespace DnsSetup
