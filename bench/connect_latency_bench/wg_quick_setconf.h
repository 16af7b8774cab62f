#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A wg-quick configuration split the way an administrator brings it up by hand: the text for
// `wg setconf` (only the keys wg itself knows) and the interface addresses for `ip address`.
struct HandConfig {
    QByteArray setconfText; // holds the private key: piped to wg, never printed
    QStringList addresses;
};

HandConfig handConfigFrom(const QString& wgQuickText);
