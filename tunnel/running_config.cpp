/*
 * Rebuilds the full configuration of a running tunnel from two sources. settingLines() writes out
 * the settings that `wg showconf` does not report; read() later inserts those lines into the
 * engine's own output and passes the whole to the ordinary parser, so an adopted tunnel meets the
 * same checks as a new one.
 */
#include "running_config.h"

#include "command_runner.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRunningConfig, "RunningConfig")

namespace RunningConfig {

QStringList settingLines(const WgQuickConfig& config) {
    QStringList lines;
    for (const NetValues::IpPrefix& address : config.addresses)
        lines.append(QStringLiteral("Address = ") + address.toString());
    if (config.mtu)
        lines.append(QStringLiteral("MTU = %1").arg(*config.mtu));
    // Any other mode gets no Table line.
    if (config.tableMode == WgQuickConfig::TableMode::Off)
        lines.append(QStringLiteral("Table = off"));
    else if (config.tableMode == WgQuickConfig::TableMode::Fixed)
        lines.append(QStringLiteral("Table = %1").arg(config.table));
    QStringList dns;
    for (const QHostAddress& server : config.dnsServers)
        dns.append(server.toString());
    dns += config.dnsSearch;
    if (!dns.isEmpty())
        lines.append(QStringLiteral("DNS = ") + dns.join(QStringLiteral(", ")));
    return lines;
}

std::optional<WgQuickConfig> read(const QString& interfaceName, const QStringList& settingLines) {
    CommandResult result =
        CommandRunner::run(QStringLiteral("wg"), {QStringLiteral("showconf"), interfaceName});
    // The text holds the private key: our copies are wiped once read.
    QString config = QString::fromLatin1(result.standardOutput);
    result.standardOutput.fill('\0');
    const QString header = QStringLiteral("[Interface]\n");
    std::optional<WgQuickConfig> parsed;
    if (result.ok() && config.startsWith(header)) {
        // The lines go directly behind the header because text added at the end would fall into
        // the last [Peer] section.
        config.insert(header.size(), settingLines.join(u'\n') + u'\n');
        WgQuickParseResult reading = parseWgQuickConfig(config);
        if (reading.config)
            parsed = std::move(reading.config);
        else
            qCWarning(lcRunningConfig).noquote()
                << "⚠️ the running tunnel's configuration was refused:" << reading.error;
    } else {
        qCWarning(lcRunningConfig).noquote()
            << "⚠️ cannot read the running tunnel's configuration:" << result.describe("wg");
    }
    config.fill(u'\0');
    return parsed;
}

} // namespace RunningConfig
