#pragma once

#include <QJsonObject>
#include <QString>

// Protection reports and self-test results in the tunnel service's wire form, for the views.
namespace ProtectionSamples {

// Every check good, as a healthy full tunnel reports them.
QJsonObject healthyReport();
// The same, with one check failed ("killSwitch": the table changed from outside).
QJsonObject reportWithFailed(const QString& check);
// Every probe blocked, or the named one sent.
QJsonObject selfTest(const QString& leakingProbe = {});

} // namespace ProtectionSamples
