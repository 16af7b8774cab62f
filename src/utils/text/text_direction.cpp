#include "utils/text/text_direction.h"

#include <QChar>

#include <array>
#include <utility>

namespace {

// Unicode White_Space plus the byte-order mark, which pasted text often starts with.
bool isLeadingBlank(char32_t codePoint) {
    return codePoint == 0xFEFF || QChar::isSpace(codePoint);
}

constexpr std::array<std::pair<char32_t, char32_t>, 6> rightToLeftBlocks{{
    {0x0590, 0x05FF}, // Hebrew
    {0x0600, 0x06FF}, // Arabic
    {0x0750, 0x077F}, // Arabic Supplement
    {0x08A0, 0x08FF}, // Arabic Extended-A
    {0xFB50, 0xFDFF}, // Arabic Presentation Forms-A
    {0xFE70, 0xFEFF}, // Arabic Presentation Forms-B
}};

bool isRightToLeft(char32_t codePoint) {
    for (const auto& [from, to] : rightToLeftBlocks)
        if (codePoint >= from && codePoint <= to)
            return true;
    return false;
}

} // namespace

Qt::LayoutDirection directionForText(const QString& text, Qt::LayoutDirection fallback) {
    // Walk code points, not UTF-16 units, so a character outside the BMP is judged whole.
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text.at(i).unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isLeadingBlank(codePoint))
            continue;
        return isRightToLeft(codePoint) ? Qt::RightToLeft : Qt::LeftToRight;
    }
    return fallback;
}
