#pragma once

#include <QString>

// Text helpers with the rules the input checks and link readers share: white space is Unicode
// White_Space plus U+FEFF, lengths are UTF-16 code units.
namespace UnicodeText {

// Unicode White_Space or the byte-order mark U+FEFF.
bool isTrimmable(QChar c);

// Without leading and trailing white space (Unicode White_Space and U+FEFF); inner white space
// stays.
QString trimmed(const QString& text);

// The text with every unpaired surrogate replaced by U+FFFD. QRegularExpression refuses to
// match invalid UTF-16 at all, which would make "contains a digit" false for a text that has
// one; U+FFFD is neither a letter, a digit nor white space, just like a lone surrogate.
QString withoutLoneSurrogates(const QString& text);

} // namespace UnicodeText
