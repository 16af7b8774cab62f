#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

// Reading and writing the parts of a URI the way web forms do: percent-escapes decoded as
// UTF-8, "+" for a space, a parameter without "=" has the empty value.
namespace QueryString {

using Parameters = QList<QPair<QString, QString>>;

// The decoded path segments; the leading "/" starts no segment, an empty path has none.
QStringList pathSegments(const QUrl& url);

// Every parameter of the URI's query in its order, duplicates included.
Parameters parameters(const QUrl& url);

// The value of the last occurrence of `name`; the empty text when there is none.
QString lastValue(const Parameters& parameters, const QString& name);

// One name and value per parameter, each form-encoded ("+" for a space, only the unreserved
// characters A-Z a-z 0-9 - _ . ! ~ * ' ( ) left as they are), joined with "&".
QString encode(const Parameters& parameters);

} // namespace QueryString
