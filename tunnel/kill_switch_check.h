#pragma once

#include "protection_check.h"
#include "protection_facts.h"

#include <QByteArray>
#include <QStringList>

// Whether the firewall table in the kernel is the one the kill switch planned. nft prints rules
// in a form of its own, so the plan is put through nft too: once per plan, as a dormant table of
// ours beside the real one (dormant: its chains hook into nothing), listed and removed again.
// Both listings are then compared line by line, counters aside, so that any rule changed, added
// or removed by someone else - or the table gone - is found.
class KillSwitchCheck {
public:
    ProtectionCheck check(const ProtectionFacts& facts);

    // The lines of an `nft list table` text that say what the table does: no blank lines, no
    // indentation, counters without their numbers, and the table named `tableName`.
    static QStringList normalised(const QByteArray& listing, const QString& tableName);
    // The listing's lines that differ from the plan's: what the plan has and the table lacks,
    // and what the table has beyond the plan.
    struct Difference {
        QStringList missing;
        QStringList added;
        bool reordered = false;
        bool any() const { return !missing.isEmpty() || !added.isEmpty() || reordered; }
    };
    static Difference compare(const QStringList& planned, const QStringList& live);

private:
    // The plan as nft lists it; empty when nft could not read it.
    QStringList plannedListing(const KillSwitch::Plan& plan);

    QByteArray _plannedText;
    QStringList _plannedListing;
};
