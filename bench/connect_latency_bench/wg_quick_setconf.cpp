/*
 * Splits a wg-quick configuration into the text that `wg setconf` takes and the list of interface
 * addresses, which the caller has to set itself. It walks the lines once, remembering the current
 * section, since that decides which keys are kept.
 */
#include "wg_quick_setconf.h"

#include <QSet>

namespace {
// The keys `wg setconf` accepts; Address, DNS, MTU and the like are wg-quick's own.
const QSet<QString> interfaceKeys = {"privatekey", "listenport", "fwmark"};
const QSet<QString> peerKeys = {"publickey", "presharedkey", "endpoint", "allowedips",
                                "persistentkeepalive"};
} // namespace

HandConfig handConfigFrom(const QString& wgQuickText) {
    HandConfig config;
    QString section;
    QStringList lines;
    for (const QString& raw : wgQuickText.split(u'\n')) {
        // Cuts comments first, so a line holding only a comment counts as empty.
        const QString line = raw.section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            section = line.toLower();
            lines.append(line);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (section == u"[interface]" && key == u"address") {
            for (const QString& address : value.split(u',', Qt::SkipEmptyParts))
                config.addresses.append(address.trimmed());
        } else if ((section == u"[interface]" && interfaceKeys.contains(key)) ||
                   (section == u"[peer]" && peerKeys.contains(key))) {
            // The line is kept as written, since only the copy used for comparing is lower-cased.
            lines.append(line);
        }
    }
    config.setconfText = lines.join(u'\n').toLatin1() + '\n';
    return config;
}
