#pragma once

#include "bloc/holder_contract.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// Every holder type's real projection over sample states: the holders' own projection functions
// applied to each kind (and to each optional part a kind may carry). Scripted holders take the
// keys a test leaves out from here, so their states are shaped as the real holders publish them.
namespace HolderSamples {

// The contracts of every holder type the views use.
const QList<const HolderContract*>& contracts();

// The contract of `type`; null for an unknown type.
const HolderContract* contractOf(const QString& type);

// Projections of sample states of `type`, each kind at least once; the first of each kind is its
// plainest state (default parts, no optional ones).
QList<QVariantMap> projections(const QString& type);

// The plainest projection of `kind`; empty when `type` has no such kind.
QVariantMap projectionOf(const QString& type, const QString& kind);

} // namespace HolderSamples
