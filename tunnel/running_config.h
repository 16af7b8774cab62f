#pragma once

#include "wg_quick_config.h"

#include <QString>
#include <QStringList>

#include <optional>

// The configuration of a tunnel adopted from an earlier run of the service, so that a new engine
// can be started for it too: WireGuard's part (keys, peers, mark) read back from the running
// engine, the rest (addresses, MTU, routing table, DNS) from lines the tunnel record keeps.
// Held in memory only.
namespace RunningConfig {

// The [Interface] lines of a configuration that hold no secret, in wg-quick form.
QStringList settingLines(const WgQuickConfig& config);
// None when the engine cannot be read or the result is refused by the configuration reader.
std::optional<WgQuickConfig> read(const QString& interfaceName, const QStringList& settingLines);

} // namespace RunningConfig
