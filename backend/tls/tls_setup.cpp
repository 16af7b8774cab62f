/*
 * Builds a server's TLS configuration from a PEM certificate chain and a private key; a file that
 * yields neither sets the error text and gives no configuration.
 */
#include "tls/tls_setup.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

std::optional<QSslConfiguration> TlsSetup::load(const QString& certificateFile,
                                                const QString& keyFile, QString& error) {
    // A missing or unreadable file also gives an empty list, so both cases share one error.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile, QSsl::Pem);
    if (chain.isEmpty()) {
        error = "no PEM certificate in " + certificateFile;
        return std::nullopt;
    }
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read " + keyFile + ": " + file.errorString();
        return std::nullopt;
    }
    const QByteArray pem = file.readAll();
    QSslKey key;
    // QSslKey must be told the algorithm and stays null on a mismatch, so EC is tried first and
    // then RSA.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        error = "no usable EC or RSA private key in " + keyFile;
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients are not asked for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}
