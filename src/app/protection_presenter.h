#pragma once

#include "app/protection_check_model.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The protection row of the home screen and the protection screen, over ProtectionMonitor: the
// row's shield and word (or the warning in the error colour), the checks and the self-test's
// probes as lines, and the self-test's button and summary. The home row tells whether the
// connection is up; the screen tells while it is on view, which is the only time the report is
// read again on a timer.
class ProtectionPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set by the home row from the connection's state.
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY changed)
    // Set by the protection screen while it can be seen.
    Q_PROPERTY(bool watching READ watching WRITE setWatching NOTIFY watchingChanged)

    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool intact READ intact NOTIFY changed)
    Q_PROPERTY(QString rowIcon READ rowIcon NOTIFY changed)
    Q_PROPERTY(QString rowLabel READ rowLabel NOTIFY changed)
    Q_PROPERTY(QColor rowColor READ rowColor NOTIFY changed)
    Q_PROPERTY(QString rowName READ rowName NOTIFY changed)

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString intro READ intro NOTIFY changed)
    Q_PROPERTY(ProtectionCheckModel* checks READ checks CONSTANT)

    Q_PROPERTY(QString selfTestTitle READ selfTestTitle CONSTANT)
    Q_PROPERTY(QString selfTestIntro READ selfTestIntro CONSTANT)
    Q_PROPERTY(QString selfTestButton READ selfTestButton CONSTANT)
    Q_PROPERTY(bool selfTestEnabled READ selfTestEnabled NOTIFY changed)
    Q_PROPERTY(bool selfTestRunning READ selfTestRunning NOTIFY selfTestChanged)
    Q_PROPERTY(QString selfTestSummary READ selfTestSummary NOTIFY selfTestChanged)
    Q_PROPERTY(QColor selfTestColor READ selfTestColor NOTIFY selfTestChanged)
    Q_PROPERTY(ProtectionCheckModel* probes READ probes CONSTANT)
public:
    explicit ProtectionPresenter(QObject* parent = nullptr);
    ~ProtectionPresenter() override;

    bool connected() const { return _connected; }
    void setConnected(bool connected);
    bool watching() const { return _watching; }
    void setWatching(bool watching);

    // The row shows: connected, and the service reported.
    bool available() const;
    // No check failed.
    bool intact() const;
    QString rowIcon() const;
    QString rowLabel() const;
    QColor rowColor() const;
    QString rowName() const;

    QString title() const;
    QString intro() const;
    ProtectionCheckModel* checks() { return &_checks; }

    QString selfTestTitle() const;
    QString selfTestIntro() const;
    QString selfTestButton() const;
    bool selfTestEnabled() const;
    bool selfTestRunning() const;
    QString selfTestSummary() const;
    QColor selfTestColor() const;
    ProtectionCheckModel* probes() { return &_probes; }

    Q_INVOKABLE void runSelfTest();

signals:
    void changed();
    void watchingChanged();
    void selfTestChanged();

private:
    void readStatus();
    void readSelfTest();

    bool _connected = false;
    bool _setsConnected = false;
    bool _watching = false;
    ProtectionCheckModel _checks;
    ProtectionCheckModel _probes;
};
