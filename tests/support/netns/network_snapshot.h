#pragma once

#include <QString>

// Everything a tunnel may change in the current network namespace - rules, every routing
// table, links, addresses, firewall tables, DNS and the src_valid_mark switch - as text to
// compare.
QString networkSnapshot();
// The lines only one of two snapshots has, marked "-" (before) and "+" (after).
QString snapshotDifference(const QString& before, const QString& after);
