#pragma once

#include <QByteArray>

// The status line of an HTTP/1.1 answer, shared by the backend and the client tests' HTTPS
// server so both word their answers alike.
namespace HttpStatus {

// The reason phrase of a status (RFC 9110); "Status" for one without a phrase here.
QByteArray reasonPhrase(int status);
// "HTTP/1.1 <status> <reason>\r\n".
QByteArray statusLine(int status);

} // namespace HttpStatus
