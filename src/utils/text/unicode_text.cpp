/*
 * Trims text and replaces broken surrogates, working on UTF-16 units by index.
 */
#include "utils/text/unicode_text.h"

namespace UnicodeText {

bool isTrimmable(QChar c) {
    // QChar::isSpace is exactly Unicode White_Space (tab to CR, space, NEL, NBSP, Zs, Zl, Zp).
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimmed(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmable(text.at(start)))
        ++start;
    // Stopping at `start` keeps the range valid: for blank text both indexes meet at the end and
    // the result is empty.
    while (end > start && isTrimmable(text.at(end - 1)))
        --end;
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

QString withoutLoneSurrogates(const QString& text) {
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        // A proper pair is skipped whole; otherwise its low half would be judged alone and
        // replaced.
        if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            result[i] = QChar::ReplacementCharacter;
    }
    return result;
}

} // namespace UnicodeText
