#include "key_mask.h"

#include <QRegularExpression>

#include <QtGlobal>

namespace KeyMask {

namespace {

// A WireGuard key is 44 characters of Base64; wherever one was cut, a piece of 20 or more is
// left. Runs of lowercase letters and slashes (paths such as /run/wireguard/zelmora) are what
// the service writes itself; a random key piece of that length without an uppercase letter, a
// digit or a plus is vanishingly rare.
const QRegularExpression& base64Run() {
    static const QRegularExpression pattern(QStringLiteral("[A-Za-z0-9+/]{20,}=*"));
    return pattern;
}

bool looksRandom(QStringView run) {
    for (QChar c : run)
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+')
            return true;
    return false;
}

QtMessageHandler previousHandler = nullptr;

void maskingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousHandler)
        previousHandler(type, context, masked(message));
}

} // namespace

QString masked(const QString& text) {
    QString result;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : base64Run().globalMatch(text)) {
        if (!looksRandom(match.capturedView()))
            continue;
        result += QStringView(text).sliced(copied, match.capturedStart() - copied);
        result += QStringLiteral("<key>");
        copied = match.capturedEnd();
    }
    if (copied == 0)
        return text;
    result += QStringView(text).sliced(copied);
    return result;
}

void guardLogOutput() {
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(maskingHandler);
}

} // namespace KeyMask
