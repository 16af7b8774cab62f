#include "app/holder_provider.h"
#include "bloc/vpn/vpn_bloc.h"
#include "bloc/vpn/vpn_contract.h"
#include "holder_samples.h"
#include "screen_states.h"
#include "scripted_holder.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

using Names = QSet<QString>;

Names namesOf(const QList<QLatin1StringView>& list) {
    Names names;
    for (QLatin1StringView name : list)
        names << QString(name);
    return names;
}

Names keysOf(const QVariantMap& projection) {
    Names keys(projection.keyBegin(), projection.keyEnd());
    keys.remove(kindKey);
    return keys;
}

// Every key of `contract` in any kind, and "kind".
Names allKeys(const HolderContract& contract) {
    Names keys{kindKey};
    for (const HolderContract::KindKeys& kind : contract.kinds)
        keys += namesOf(kind.keys);
    return keys;
}

// The public method a view or presenter can call by `name`; an invalid one when there is none.
QMetaMethod invokable(const QMetaObject& type, const QByteArray& name) {
    for (int i = 0; i < type.methodCount(); ++i) {
        const QMetaMethod method = type.method(i);
        if (method.name() == name && method.access() == QMetaMethod::Public &&
            (method.methodType() == QMetaMethod::Method ||
             method.methodType() == QMetaMethod::Slot))
            return method;
    }
    return {};
}

// Whether a call that fits `real` fits `stand` as well. Presenters call by name with typed
// arguments, and such a call finds only a method of exactly those types: an object pointer of a
// derived type does not stand for a plain object pointer.
bool sameShape(const QMetaMethod& real, const QMetaMethod& stand) {
    if (real.parameterCount() != stand.parameterCount() ||
        real.returnMetaType() != stand.returnMetaType())
        return false;
    for (int i = 0; i < real.parameterCount(); ++i)
        if (real.parameterMetaType(i) != stand.parameterMetaType(i))
            return false;
    return true;
}

// What the views ask of one holder type: the projection keys they read and the methods they
// call.
struct ViewUses {
    Names keys;
    Names commands;
    QStringList where;
};

Names captures(const QString& text, const QString& pattern) {
    Names found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

// The text of the QML object that starts at `from` ("Type {"), braces balanced.
QString objectBlock(const QString& text, qsizetype from) {
    const qsizetype open = text.indexOf(u'{', from);
    int depth = 0;
    for (qsizetype i = open; i >= 0 && i < text.size(); ++i) {
        if (text.at(i) == u'{')
            ++depth;
        else if (text.at(i) == u'}' && --depth == 0)
            return text.mid(open, i - open + 1);
    }
    return text.mid(from);
}

// Reads the views' use of holders: the shared ones through the `Holders` singleton and the
// screens' own through `ScopedHolder { id: …; type: "…" }`, with names bound to their state.
QHash<QString, ViewUses> readViews(const QString& folder, QHash<QString, QString>& sharedTypes,
                                   Names& kindLiterals) {
    QHash<QString, ViewUses> uses;
    QDirIterator files(folder, {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QString name = QFileInfo(path).fileName();
        kindLiterals += captures(text, QStringLiteral(R"re("((?:Vpn)[A-Z]\w*)")re"));

        for (auto shared = sharedTypes.cbegin(); shared != sharedTypes.cend(); ++shared) {
            const QString base = QStringLiteral(R"re(\bHolders\.%1\.)re").arg(shared.key());
            ViewUses& use = uses[shared.value()];
            const Names keys = captures(text, base + QStringLiteral(R"re(state\.(\w+))re"));
            Names commands = captures(text, base + QStringLiteral(R"re((\w+)\s*\()re"));
            commands.remove(QStringLiteral("state"));
            if (!keys.isEmpty() || !commands.isEmpty())
                use.where << name;
            use.keys += keys;
            use.commands += commands;
        }

        static const QRegularExpression scoped(QStringLiteral(R"re(\bScopedHolder\s*\{)re"));
        QRegularExpressionMatchIterator blocks = scoped.globalMatch(text);
        while (blocks.hasNext()) {
            const QString block = objectBlock(text, blocks.next().capturedStart());
            const QString id =
                QRegularExpression(QStringLiteral(R"re(\bid:\s*(\w+))re")).match(block).captured(1);
            const QString type = QRegularExpression(QStringLiteral(R"re(\btype:\s*"(\w+)\")re"))
                                     .match(block)
                                     .captured(1);
            if (id.isEmpty() || type.isEmpty())
                continue;
            ViewUses& use = uses[type];
            use.where << name;
            // Inside its own object `state` is the holder's state.
            use.keys += captures(block, QStringLiteral(R"re((?<![\w.])state\.(\w+))re"));
            use.keys += captures(text, QStringLiteral(R"re(\b%1\.state\.(\w+))re").arg(id));
            use.commands +=
                captures(text, QStringLiteral(R"re(\b%1\.holder\.(\w+)\s*\()re").arg(id));
            const Names bound =
                captures(text, QStringLiteral(R"re((\w+)\s*[:=]\s*%1\.state\b(?!\.))re").arg(id));
            for (const QString& alias : bound)
                if (alias != u"state")
                    use.keys += captures(text, QStringLiteral(R"re(\b%1\.(\w+))re").arg(alias));
        }
    }
    return uses;
}

} // namespace

// Holders publish projections and take commands by name; the presenters and the views' test
// support use the names each holder's contract defines, but QML and test fixtures spell them
// out. Each real holder is checked against its contract, and everything the views, the scripted
// stand-ins and the screen fixtures use against the real holder.
class TestHolderContracts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The QML names of the shared holders, from the provider's own properties.
        const QMetaObject& provider = HolderProvider::staticMetaObject;
        _sharedTypes = {{QStringLiteral("vpnBloc"), VpnContract::type}};
        for (auto it = _sharedTypes.cbegin(); it != _sharedTypes.cend(); ++it)
            QVERIFY2(provider.indexOfProperty(it.key().toLatin1()) >= 0, qPrintable(it.key()));
        _views = readViews(QStringLiteral(ZELMORA_QML_DIR), _sharedTypes, _kindLiterals);
        QVERIFY2(!_views.isEmpty(), "no holder use found in the views");
    }

    void holderMatchesItsReaders_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<const QMetaObject*>("real");
        // Projections the screen tests publish, shaped by hand.
        QTest::addColumn<QList<QVariantMap>>("fixtures");
        const auto row = [](const HolderContract& contract, const QMetaObject* real,
                            QList<QVariantMap> fixtures = {}) {
            QTest::newRow(contract.type.data()) << QString(contract.type) << real << fixtures;
        };
        using namespace ScreenStates;
        row(VpnContract::table(), &VpnBloc::staticMetaObject,
            {vpnConnected(QStringLiteral("00:01:05"), QStringLiteral("1 MB"),
                          QStringLiteral("2 MB"))});
    }
    void holderMatchesItsReaders() {
        QFETCH(QString, type);
        QFETCH(const QMetaObject*, real);
        QFETCH(QList<QVariantMap>, fixtures);
        const HolderContract* contract = HolderSamples::contractOf(type);
        QVERIFY(contract);

        // The real holder's projections carry exactly the contract's kinds and keys.
        QHash<QString, Names> realKeys;
        for (const QVariantMap& projection : HolderSamples::projections(type))
            realKeys[kindOf(projection)] += keysOf(projection);
        QHash<QString, Names> contractKeys;
        for (const HolderContract::KindKeys& kind : contract->kinds)
            contractKeys.insert(kind.kind, namesOf(kind.keys));
        QCOMPARE(realKeys, contractKeys);

        // Its commands are there to call, and the scripted stand-in takes them alike.
        for (const QByteArray& command : contract->commands) {
            const QMetaMethod method = invokable(*real, command);
            QVERIFY2(method.isValid(), command.constData());
            const QMetaMethod stand = invokable(ScriptedHolder::staticMetaObject, command);
            QVERIFY2(stand.isValid(), command.constData());
            QVERIFY2(sameShape(method, stand), method.methodSignature().constData());
        }

        // The views read only keys the holder publishes and call only its commands.
        const ViewUses used = _views.value(type);
        const Names known = allKeys(*contract);
        for (const QString& key : used.keys)
            QVERIFY2(known.contains(key),
                     qPrintable(key + QStringLiteral(" read in ") + used.where.join(u' ')));
        for (const QString& command : used.commands) {
            QVERIFY2(contract->commands.contains(command.toLatin1()),
                     qPrintable(command + QStringLiteral(" called in ") + used.where.join(u' ')));
            QVERIFY2(invokable(*real, command.toLatin1()).isValid(), qPrintable(command));
        }

        // Hand-shaped fixtures use the holder's kinds and keys.
        for (const QVariantMap& fixture : fixtures) {
            const QString kind = kindOf(fixture);
            QVERIFY2(contractKeys.contains(kind), qPrintable(kind));
            const Names extra = keysOf(fixture) - contractKeys.value(kind);
            QVERIFY2(extra.isEmpty(), qPrintable(QStringList(extra.values()).join(u' ')));
        }
    }

    // Every kind the views name exists, and every method the scripted stand-in offers is a
    // command of some holder.
    void viewsAndStandInsNameOnlyRealThings() {
        Names kinds;
        Names commands;
        for (const HolderContract* contract : HolderSamples::contracts()) {
            kinds << QString(contract->type);
            for (const HolderContract::KindKeys& kind : contract->kinds)
                kinds << QString(kind.kind);
            for (const QByteArray& command : contract->commands)
                commands << QString::fromLatin1(command);
        }
        for (const QString& literal : std::as_const(_kindLiterals))
            QVERIFY2(kinds.contains(literal), qPrintable(literal));

        const QMetaObject& stand = ScriptedHolder::staticMetaObject;
        for (int i = stand.methodOffset(); i < stand.methodCount(); ++i) {
            const QMetaMethod method = stand.method(i);
            if (method.methodType() == QMetaMethod::Method)
                QVERIFY2(commands.contains(QString::fromLatin1(method.name())),
                         method.methodSignature().constData());
        }
    }

private:
    QHash<QString, QString> _sharedTypes;
    QHash<QString, ViewUses> _views;
    Names _kindLiterals;
};

QTEST_GUILESS_MAIN(TestHolderContracts)
#include "test_holder_contracts.moc"
