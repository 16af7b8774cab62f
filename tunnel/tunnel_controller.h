#pragma once

#include "traffic_sampler.h"
#include "tunnel_record.h"
#include "tunnel_setup.h"
#include "wireguard_engine.h"

#include <QObject>
#include <QString>

#include <optional>

// The one tunnel this service owns: its stage, bring-up and tear-down, the traffic reports
// while it is up, and a tunnel found again after a restart. Operations run to completion one at
// a time, so no two can interleave.
class TunnelController : public QObject {
    Q_OBJECT
public:
    TunnelController(QString interfaceName, QString stateDir, QObject* parent = nullptr);

    // Prepares the state folder and adopts, or cleans up after, a tunnel of an earlier run.
    void recover();
    // Throws TunnelError when the engine cannot run or the interface is not ours.
    void initialize(const QString& requestedInterface);
    // Throws TunnelError; nothing is left behind after a refusal or a failed bring-up.
    void start(const QString& configText);
    void stop();
    QString stage() const { return currentStage; }

signals:
    void stageChanged(const QString& stage);
    void trafficSampled(const TrafficSample& sample);

private:
    void setStage(const QString& stage);
    void tunnelLost();
    void startSampling();

    QString interfaceName;
    TunnelRecordStore store;
    WireGuardEngine engine;
    TunnelSetup setup;
    TrafficSampler sampler;
    std::optional<TunnelRecord> record;
    QString currentStage;
    int unreadableSamples = 0;
};
