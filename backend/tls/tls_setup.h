#pragma once

#include <QSslConfiguration>
#include <QString>

#include <optional>

// Loads the certificate chain and private key into the server side of an HTTPS-only setup.
namespace TlsSetup {
std::optional<QSslConfiguration> load(const QString& certificateFile, const QString& keyFile,
                                      QString& error);
}
