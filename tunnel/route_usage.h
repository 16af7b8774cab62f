#pragma once

#include <QList>
#include <QSet>

#include <optional>

// Which routing tables and firewall marks are in use: every policy rule's table and mark and
// every route's table, asked from the kernel in-process (rtnetlink dumps).
struct RouteUsage {
    QSet<quint32> tables;
    QSet<quint32> marks;

    // None when the kernel could not be asked.
    static std::optional<RouteUsage> read(const QList<int>& families);
};
