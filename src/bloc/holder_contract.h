#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>

// The names a state holder shares with the code that reads it. Each subject has one header
// (`<subject>_contract.h`) that defines, once, the holder's type name in the holder table, the
// kinds of its projection ("<Subject><Kind>"), the keys each kind carries and the commands views
// may call on it by name; the holder writes its projection with these names and presenters and
// the views' test support read them. `table()` lists them all for the check that the real holder
// and its readers still agree.

// The key every projection carries: the state's kind.
inline constexpr QLatin1StringView kindKey{"kind"};

struct HolderContract {
    struct KindKeys {
        QLatin1StringView kind;
        // The keys this kind's projection may carry besides "kind".
        QList<QLatin1StringView> keys;
    };
    QLatin1StringView type;
    QList<KindKeys> kinds;
    // Methods views and presenters call by name (Q_INVOKABLE on the holder).
    QList<QByteArray> commands;
};
