#include "dns_setup.h"

#include "command_runner.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDnsSetup, "DnsSetup")

namespace DnsSetup {

namespace {

const QString resolvectl = QStringLiteral("resolvectl");
const QString resolvconf = QStringLiteral("resolvconf");

// The record name wg-quick uses, so that resolvconf's interface order treats it as a tunnel.
QString resolvconfName(const QString& interfaceName) {
    return QStringLiteral("tun.") + interfaceName;
}

} // namespace

QString availableTool() {
    if (!CommandRunner::locate(resolvectl).isEmpty() &&
        QFileInfo::exists(QStringLiteral("/run/systemd/resolve/io.systemd.Resolve")))
        return resolvectl;
    if (!CommandRunner::locate(resolvconf).isEmpty())
        return resolvconf;
    return {};
}

void apply(const QString& tool, const QString& interfaceName, const QList<QHostAddress>& servers,
           const QStringList& searchDomains) {
    if (tool == resolvectl) {
        QStringList dns{QStringLiteral("dns"), interfaceName};
        for (const QHostAddress& server : servers)
            dns.append(server.toString());
        CommandRunner::runOrThrow(QStringLiteral("set the DNS servers"), tool, dns);
        // "~." routes every query to the tunnel's servers, not only the search domains.
        CommandRunner::runOrThrow(
            QStringLiteral("set the DNS domains"), tool,
            QStringList{QStringLiteral("domain"), interfaceName, QStringLiteral("~.")} +
                searchDomains);
        return;
    }
    QByteArray input;
    for (const QHostAddress& server : servers)
        input += "nameserver " + server.toString().toLatin1() + '\n';
    if (!searchDomains.isEmpty())
        input += "search " + searchDomains.join(u' ').toLatin1() + '\n';
    CommandRunner::runOrThrow(QStringLiteral("set the DNS servers"), tool,
                              {QStringLiteral("-a"), resolvconfName(interfaceName),
                               QStringLiteral("-m"), QStringLiteral("0"), QStringLiteral("-x")},
                              input);
}

void revert(const QString& tool, const QString& interfaceName) {
    CommandResult result;
    if (tool == resolvectl)
        result = CommandRunner::run(tool, {QStringLiteral("revert"), interfaceName});
    else if (tool == resolvconf)
        result = CommandRunner::run(
            tool, {QStringLiteral("-d"), resolvconfName(interfaceName), QStringLiteral("-f")});
    else
        return;
    if (!result.ok())
        qCWarning(lcDnsSetup).noquote() << "⚠️ could not revert DNS:" << result.describe(tool);
}

} // namespace DnsSetup
