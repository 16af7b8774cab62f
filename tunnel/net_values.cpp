/*
 * Turns configuration text into addresses, prefixes, endpoints and numbers, or refuses it with an
 * empty result or false. Characters and shape are tested by hand before Qt converts the text,
 * because Qt's own parsers accept more spellings. parsePrefix and parseEndpoint cut their text at
 * a separator and hand the pieces to the address and number readers, so one bad piece refuses the
 * whole. Apart from one constant list of private ranges there is no shared state.
 */
#include "net_values.h"

#include <QByteArray>
#include <QList>
#include <algorithm>

namespace NetValues {

namespace {

// True for empty text, so a caller that needs at least one character tests for that itself.
bool allChars(QStringView text, auto&& accept) {
    for (QChar c : text)
        if (!accept(c))
            return false;
    return true;
}

// QChar::isDigit would also accept the digits of other scripts.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(QChar c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

std::optional<QHostAddress> parseIpv4(QStringView text) {
    const auto parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    for (QStringView part : parts) {
        // Leading zeros are refused: some tools read them as octal.
        if (part.isEmpty() || part.size() > 3 || !allChars(part, isAsciiDigit) ||
            (part.size() > 1 && part.front() == u'0') || part.toInt() > 255)
            return std::nullopt;
    }
    QHostAddress address;
    if (!address.setAddress(text.toString()) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return address;
}

std::optional<QHostAddress> parseIpv6(QStringView text) {
    // The longest spelling has 45 characters: six groups of four digits with their colons take 30,
    // an embedded dotted quad up to 15.
    if (text.size() < 2 || text.size() > 45 || !text.contains(u':'))
        return std::nullopt;
    if (!allChars(text, [](QChar c) { return isHexDigit(c) || c == u':' || c == u'.'; }))
        return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(text.toString()) || address.protocol() != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    return address;
}

} // namespace

QString IpPrefix::toString() const {
    return address.toString() + u'/' + QString::number(length);
}

IpPrefix IpPrefix::network() const {
    IpPrefix result = *this;
    if (family() == 4) {
        const quint32 mask = length == 0 ? 0 : ~quint32(0) << (32 - length);
        result.address = QHostAddress(address.toIPv4Address() & mask);
    } else {
        Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int i = 0; i < 16; ++i) {
            // How many of this byte's bits belong to the prefix: for /61, bytes 0 to 6 keep all 8,
            // byte 7 keeps 61 - 56 = 5 (mask 0xf8) and the rest become 0.
            const int bitsHere = std::clamp(length - i * 8, 0, 8);
            bytes[i] &= quint8(bitsHere == 0 ? 0 : 0xff << (8 - bitsHere));
        }
        result.address = QHostAddress(bytes);
    }
    return result;
}

QString Endpoint::toString() const {
    return (hostIsIpv6 ? u'[' + host + u']' : host) + u':' + QString::number(port);
}

std::optional<QHostAddress> parseAddress(QStringView text) {
    if (auto v4 = parseIpv4(text))
        return v4;
    return parseIpv6(text);
}

std::optional<IpPrefix> parsePrefix(QStringView text, bool allowHost) {
    // Cuts at the first slash, so a second one lands in the length text and is refused there as a
    // non-digit.
    const qsizetype slash = text.indexOf(u'/');
    const QStringView addressText = slash < 0 ? text : text.left(slash);
    const auto address = parseAddress(addressText);
    if (!address)
        return std::nullopt;
    IpPrefix prefix{*address, 0};
    if (slash < 0) {
        if (!allowHost)
            return std::nullopt;
        prefix.length = prefix.maxLength();
        return prefix;
    }
    const auto length = parseNumber(text.mid(slash + 1), 0, quint64(prefix.maxLength()));
    if (!length)
        return std::nullopt;
    prefix.length = int(*length);
    return prefix;
}

bool isPrivatePrefix(const IpPrefix& prefix) {
    static const QList<IpPrefix> ranges = [] {
        QList<IpPrefix> list;
        for (const char* text :
             {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "100.64.0.0/10", "fc00::/7"})
            list.append(*parsePrefix(QString::fromLatin1(text), false));
        return list;
    }();
    return std::any_of(ranges.begin(), ranges.end(), [&prefix](const IpPrefix& range) {
        return range.family() == prefix.family() && prefix.length >= range.length &&
               prefix.address.isInSubnet(range.address, range.length);
    });
}

bool isWireGuardKey(QStringView text) {
    // 32 bytes are 256 bits; 43 Base64 characters carry 258, and one padding sign completes the
    // 44.
    if (text.size() != 44 || text.back() != u'=')
        return false;
    if (!allChars(text.first(43), [](QChar c) {
            return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   c == u'+' || c == u'/';
        }))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32;
}

bool isDomainName(QStringView text) {
    if (text.isEmpty() || text.size() > 253)
        return false;
    // One trailing dot is allowed and counts toward the 253. A lone dot leaves an empty label and
    // is refused below.
    if (text.back() == u'.')
        text.chop(1);
    for (QStringView label : text.split(u'.')) {
        if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
            return false;
        if (!allChars(label, [](QChar c) {
                return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       c == u'-';
            }))
            return false;
    }
    return true;
}

std::optional<Endpoint> parseEndpoint(QStringView text) {
    Endpoint endpoint;
    QStringView portText;
    if (text.startsWith(u'[')) {
        // In [fd00::1]:51820 close is 8: the address is the 7 characters from index 1, the port
        // starts at index 10.
        const qsizetype close = text.indexOf(u"]:");
        if (close < 0)
            return std::nullopt;
        const auto address = parseIpv6(text.mid(1, close - 1));
        if (!address)
            return std::nullopt;
        endpoint.host = address->toString();
        endpoint.hostIsIpv6 = true;
        portText = text.mid(close + 2);
    } else {
        // The last colon starts the port, so an unbracketed fd00::1:51820 leaves the host fd00::1,
        // which is neither IPv4 nor a domain name and is refused.
        const qsizetype colon = text.lastIndexOf(u':');
        if (colon <= 0)
            return std::nullopt;
        const QStringView host = text.left(colon);
        if (auto address = parseIpv4(host))
            endpoint.host = address->toString();
        else if (isDomainName(host) && !host.contains(u':'))
            endpoint.host = host.toString().toLower();
        else
            return std::nullopt;
        portText = text.mid(colon + 1);
    }
    const auto port = parseNumber(portText, 1, 65535);
    if (!port)
        return std::nullopt;
    endpoint.port = quint16(*port);
    return endpoint;
}

std::optional<quint64> parseNumber(QStringView text, quint64 min, quint64 max, bool allowHex) {
    int base = 10;
    if (allowHex && (text.startsWith(u"0x") || text.startsWith(u"0X"))) {
        text = text.mid(2);
        base = 16;
        if (!allChars(text, isHexDigit))
            return std::nullopt;
    } else if (!allChars(text, isAsciiDigit)) {
        return std::nullopt;
    }
    // Tested after the 0x is removed, so a bare 0x is refused too. The largest quint64 has 20
    // decimal digits; ok catches the 20-digit values above it.
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, base);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace NetValues
