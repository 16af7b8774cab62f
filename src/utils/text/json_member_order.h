#pragma once

#include <QByteArray>
#include <QStringList>

// QJsonObject keeps its members sorted by name, which loses the order a sender wrote them in.
// This reads that order back from the JSON text itself.
namespace JsonMemberOrder {

// The member names of the object reached from the top-level object through `path` (one member
// name per level), in the order the text lists them, each name once. Empty when the text is not
// JSON of that shape; never fails.
QStringList names(const QByteArray& text, const QStringList& path);

} // namespace JsonMemberOrder
