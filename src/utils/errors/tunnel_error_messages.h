#pragma once

#include "tunnel_failure.h"

#include <QCoreApplication>
#include <QString>

// What the user reads when the tunnel service fails or cannot be reached: one Arabic sentence
// per kind of failure that says what to do. The English details stay in the log.
class TunnelErrorMessages {
    Q_DECLARE_TR_FUNCTIONS(TunnelErrorMessages)

public:
    TunnelErrorMessages() = delete;

    // The failure codes the tunnel service sends beside its English text.
    static inline const QString internal = TunnelWire::Code::internal;
    static inline const QString badRequest = TunnelWire::Code::badRequest;
    static inline const QString configRefused = TunnelWire::Code::configRefused;
    static inline const QString engine = TunnelWire::Code::engine;
    static inline const QString dns = TunnelWire::Code::dns;
    static inline const QString accessDenied = TunnelWire::Code::accessDenied;
    static inline const QString notOwner = TunnelWire::Code::notOwner;
    // The plug-in's own: no service at its socket (not installed or not running), and a
    // service that took a request but did not answer in time.
    static inline const QString unreachable = QStringLiteral("unreachable");
    static inline const QString noAnswer = QStringLiteral("no-answer");

    // The sentence for `code`; a code nobody knows reads as an internal failure.
    static QString forCode(const QString& code);
    // The home screen's status while the tunnel service has been gone for a while.
    static QString serviceNotResponding();
};
