#pragma once

#include <QString>

class QAbstractHttpServer;

// Loads the certificate chain and private key and turns the server into an HTTPS-only one.
namespace TlsSetup {
bool apply(QAbstractHttpServer& server, const QString& certificateFile, const QString& keyFile,
           QString& error);
}
