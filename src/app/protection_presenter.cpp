/*
 * Presents the shared ProtectionMonitor to the home row and the protection screen. Views push the
 * connection and the watch down through the setters; the monitor's two signals come back to
 * readStatus() and readSelfTest(), which rebuild the line models and then signal the views. Most
 * other getters ask the monitor afresh, so the presenter itself keeps little more than which of
 * the two roles it plays.
 */
#include "app/protection_presenter.h"

#include "app/protection_monitor.h"
#include "app/protection_texts.h"
#include "app/status_colors.h"

namespace {

using Result = ProtectionCheckResult::Result;

QRgb colorOf(Result result) {
    switch (result) {
    case Result::Ok:
        return StatusColors::connected;
    case Result::Notice:
        return StatusColors::busy;
    case Result::Failed:
        return StatusColors::error;
    }
    // A value outside the enum is shown as a fault, never as good; lineResultOf() does the same.
    return StatusColors::error;
}

ProtectionCheckModel::Result lineResultOf(Result result) {
    switch (result) {
    case Result::Ok:
        return ProtectionCheckModel::Ok;
    case Result::Notice:
        return ProtectionCheckModel::Notice;
    case Result::Failed:
        return ProtectionCheckModel::Failed;
    }
    return ProtectionCheckModel::Failed;
}

// Result, word and colour all come from the one result, so a line cannot contradict itself.
ProtectionCheckModel::Line lineOf(const QString& key, const QString& title, const QString& detail,
                                  Result result) {
    return {key,
            title,
            detail,
            lineResultOf(result),
            ProtectionTexts::resultWord(result),
            colorOf(result)};
}

ProtectionMonitor& monitor() {
    return ProtectionMonitor::instance();
}

} // namespace

ProtectionPresenter::ProtectionPresenter(QObject* parent) : QObject(parent) {
    connect(&monitor(), &ProtectionMonitor::changed, this, &ProtectionPresenter::readStatus);
    connect(&monitor(), &ProtectionMonitor::selfTestChanged, this,
            &ProtectionPresenter::readSelfTest);
    // The monitor may already hold a report or a self-test from before this presenter was made,
    // and its signals tell only of later changes.
    readStatus();
    readSelfTest();
}

ProtectionPresenter::~ProtectionPresenter() {
    // Gives back a watch still held; otherwise the monitor's count would stay above zero and
    // polling would go on with no screen open.
    if (_watching)
        monitor().unwatch();
    // The home row goes with the home screen (a sign-out): nobody tells of a connection then.
    if (_setsConnected)
        monitor().setConnected(false);
}

void ProtectionPresenter::setConnected(bool connected) {
    // Set even when the value turns out unchanged: from the first call on, this presenter decides
    // the connection, so readStatus() stops copying the monitor's value and the destructor reports
    // a disconnect.
    _setsConnected = true;
    // Both values are compared because the monitor is shared. If this presenter holds false while
    // the monitor says true, a call with false must still go through.
    if (connected == _connected && monitor().connected() == connected)
        return;
    // Stored before the monitor is told, because the monitor emits changed during the call and the
    // views then read this value.
    _connected = connected;
    monitor().setConnected(connected);
    emit changed();
}

void ProtectionPresenter::setWatching(bool watching) {
    // Keeps watch() and unwatch() paired, so one presenter adds at most one to the monitor's
    // count.
    if (watching == _watching)
        return;
    _watching = watching;
    if (watching)
        monitor().watch();
    else
        monitor().unwatch();
    emit watchingChanged();
}

void ProtectionPresenter::readStatus() {
    // A presenter that was never told of the connection, such as one that only watches, follows
    // the monitor instead.
    if (!_setsConnected)
        _connected = monitor().connected();
    // Without a report the list stays empty, which clears the lines of the previous connection.
    QList<ProtectionCheckModel::Line> lines;
    if (const auto& status = monitor().status())
        for (const ProtectionCheckResult& check : status->checks)
            lines.append(lineOf(check.check, ProtectionTexts::checkTitle(check.check),
                                ProtectionTexts::checkDetail(check, *status), check.result));
    _checks.setLines(lines);
    emit changed();
}

// Probes carry an outcome instead of a result, so it is mapped first and the lines then look like
// those of the checks.
void ProtectionPresenter::readSelfTest() {
    QList<ProtectionCheckModel::Line> lines;
    if (const auto& result = monitor().selfTest())
        for (const LeakProbeResult& probe : result->probes)
            lines.append(lineOf(probe.probe, ProtectionTexts::probeTitle(probe.probe),
                                ProtectionTexts::probeDetail(probe),
                                ProtectionTexts::probeResult(probe.outcome)));
    _probes.setLines(lines);
    emit selfTestChanged();
}

bool ProtectionPresenter::available() const {
    return monitor().connected() && monitor().supported() && monitor().status().has_value();
}

// Also true when there is no report at all, since failing() needs one. It therefore says something
// about the protection only while available() is true.
bool ProtectionPresenter::intact() const {
    return !monitor().failing();
}

QString ProtectionPresenter::rowIcon() const {
    return intact() ? QStringLiteral("shield-check") : QStringLiteral("shield-alert");
}

QString ProtectionPresenter::rowLabel() const {
    return intact() ? ProtectionTexts::protectedWord() : ProtectionTexts::incomplete();
}

QColor ProtectionPresenter::rowColor() const {
    return QColor::fromRgba(intact() ? StatusColors::connected : StatusColors::error);
}

QString ProtectionPresenter::rowName() const {
    return ProtectionTexts::rowName(rowLabel());
}

QString ProtectionPresenter::title() const {
    return ProtectionTexts::title();
}

QString ProtectionPresenter::intro() const {
    const auto& status = monitor().status();
    // No report yet, a reading that failed and no connection all end here.
    if (!status)
        return ProtectionTexts::checking();
    switch (status->state) {
    case ProtectionStatus::State::Tunnel:
        return ProtectionTexts::readNow();
    case ProtectionStatus::State::Blocked:
        return ProtectionTexts::blockedIntro();
    case ProtectionStatus::State::None:
        return ProtectionTexts::nothingToCheck();
    }
    return ProtectionTexts::checking();
}

QString ProtectionPresenter::selfTestTitle() const {
    return ProtectionTexts::selfTestTitle();
}

QString ProtectionPresenter::selfTestIntro() const {
    return ProtectionTexts::selfTestIntro();
}

QString ProtectionPresenter::selfTestButton() const {
    return ProtectionTexts::selfTestButton();
}

// A running test does not turn this off; the monitor ignores a second request meanwhile.
bool ProtectionPresenter::selfTestEnabled() const {
    return monitor().connected() && monitor().supported();
}

bool ProtectionPresenter::selfTestRunning() const {
    return monitor().selfTestRunning();
}

QString ProtectionPresenter::selfTestSummary() const {
    // Tested first because the previous result is kept while a new test runs and would otherwise
    // be summed up as the current one.
    if (monitor().selfTestRunning())
        return ProtectionTexts::selfTestRunning();
    if (monitor().selfTestFailed())
        return ProtectionTexts::selfTestFailed();
    const auto& result = monitor().selfTest();
    if (!result)
        return {};
    // Comes before the leak test, so a run with nothing to check is not called clean.
    if (result->state == ProtectionStatus::State::None)
        return ProtectionTexts::selfTestNothing();
    return result->anyLeak() ? ProtectionTexts::selfTestLeaked() : ProtectionTexts::selfTestClean();
}

QColor ProtectionPresenter::selfTestColor() const {
    const auto& result = monitor().selfTest();
    if (monitor().selfTestFailed() || (result && result->anyLeak()))
        return QColor::fromRgba(StatusColors::error);
    // The good colour needs a finished test that had something to check; with no result, or a
    // state of None without a leak, the colour is idle.
    if (result && !monitor().selfTestRunning() && result->state != ProtectionStatus::State::None)
        return QColor::fromRgba(StatusColors::connected);
    return QColor::fromRgba(StatusColors::idle);
}

void ProtectionPresenter::runSelfTest() {
    monitor().runSelfTest();
}
