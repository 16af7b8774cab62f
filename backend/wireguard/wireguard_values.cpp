/*
 * Checks endpoints, networks, addresses and interface names by pattern or by Qt's address parser.
 * The two list functions also rebuild their text from the checked parts, and a single bad part
 * rejects the whole list.
 */
#include "wireguard/wireguard_values.h"

#include <QRegularExpression>

bool WireGuardValues::isEndpoint(const QString& text) {
    static const QRegularExpression hostPort(
        R"(^(?:\[([0-9A-Fa-f:.]+)\]|([A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?)):([0-9]{1,5})$)");
    const auto match = hostPort.match(text);
    if (!match.hasMatch())
        return false;
    // Five digits always fit an int, so 99999 converts and is then refused by the range.
    const int port = match.captured(3).toInt();
    if (port < 1 || port > 65535)
        return false;
    if (!match.captured(1).isEmpty())
        return QHostAddress(match.captured(1)).protocol() == QAbstractSocket::IPv6Protocol;
    return true;
}

bool WireGuardValues::isCidr(const QString& text) {
    const auto [address, length] = QHostAddress::parseSubnet(text);
    return !address.isNull() && length >= 0 && text.contains(u'/');
}

std::optional<QString> WireGuardValues::cidrList(const QString& text) {
    QStringList parts;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        if (!isCidr(part.trimmed()))
            return std::nullopt;
        parts.append(part.trimmed());
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> WireGuardValues::addressList(const QString& text) {
    QStringList parts;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        QHostAddress address;
        if (!address.setAddress(part.trimmed()))
            return std::nullopt;
        parts.append(address.toString());
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

bool WireGuardValues::isInterfaceName(const QString& text) {
    static const QRegularExpression pattern("^[A-Za-z0-9_][A-Za-z0-9_.=+-]{0,14}$");
    return pattern.match(text).hasMatch();
}
