/*
 * Splits URLs into path segments and query parameters and writes parameters back. The readers
 * split the fully encoded form first and decode each piece afterwards, so an escaped separator
 * stays inside its piece.
 */
#include "utils/text/query_string.h"

namespace QueryString {

namespace {

QString decodeComponent(QString text) {
    // Plus signs go first, so an escaped one survives: "a+b%2Bc" becomes "a b+c".
    text.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString encodeComponent(const QString& text) {
    static const QByteArray unreserved = QByteArrayLiteral("-_.!~*'()");
    // The space is exempted here so that the next step can turn it into "+"; a real plus is
    // already %2B by then.
    QByteArray encoded = text.toUtf8().toPercentEncoding(unreserved + ' ');
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

} // namespace

QStringList pathSegments(const QUrl& url) {
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    if (path.isEmpty())
        return {};
    // Empty parts are kept: "/a/" gives "a" and an empty segment.
    QStringList segments = path.split(u'/');
    for (QString& segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}

Parameters parameters(const QUrl& url) {
    Parameters result;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& part : query.split(u'&', Qt::SkipEmptyParts)) {
        // The first "=" separates, so "a=b=c" is the name "a" with the value "b=c".
        const qsizetype equals = part.indexOf(u'=');
        if (equals < 0)
            result.append({decodeComponent(part), QString()});
        else
            result.append(
                {decodeComponent(part.left(equals)), decodeComponent(part.mid(equals + 1))});
    }
    return result;
}

QString lastValue(const Parameters& parameters, const QString& name) {
    for (auto it = parameters.crbegin(); it != parameters.crend(); ++it) {
        if (it->first == name)
            return it->second;
    }
    return QString();
}

QString encode(const Parameters& parameters) {
    QStringList parts;
    parts.reserve(parameters.size());
    for (const auto& [name, value] : parameters)
        parts.append(encodeComponent(name) + u'=' + encodeComponent(value));
    return parts.join(u'&');
}

} // namespace QueryString
