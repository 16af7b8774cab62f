/*
 * Runs a Python listener as a child process and turns the JSON lines it prints into records that
 * tests can search. start() keeps the event loop going until the listener reports that it is ready
 * or has failed. After that each query first calls readLines(), which takes what has already
 * arrived and does not wait, so a test must process events and ask again until the expected record
 * appears.
 */
#include "screen_reader_listener.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

ScreenReaderListener::~ScreenReaderListener() {
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

bool ScreenReaderListener::start() {
    // Keeps error text out of the JSON lines on standard output.
    _process.setProcessChannelMode(QProcess::SeparateChannels);
    // The application name is handed over at this point, so it must be set before start().
    _process.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(ZELMORA_UI_SUPPORT_DIR "/screen_reader_listener.py"),
                    QCoreApplication::applicationName()});
    if (!_process.waitForStarted(10000)) {
        _failure = QStringLiteral("the listener did not start: ") + _process.errorString();
        return false;
    }
    // Its calls into this application are answered only while the event loop runs.
    const QDeadlineTimer deadline(60000);
    while (!_ready && _failure.isEmpty() && !deadline.hasExpired()) {
        if (_process.state() == QProcess::NotRunning) {
            _failure = QStringLiteral("the listener ended: ") +
                       QString::fromUtf8(_process.readAllStandardOutput() +
                                         _process.readAllStandardError());
            break;
        }
        // Lets events run for 50 ms, which both answers the listener's calls and fills the
        // process's output buffer for readLines().
        QTest::qWait(50);
        readLines();
    }
    // Covers the timeout only; a reason set in the loop or sent by the listener is kept.
    if (!_ready && _failure.isEmpty())
        _failure = QStringLiteral("the listener never became ready: ") +
                   QString::fromUtf8(_process.readAllStandardError());
    return _ready;
}

void ScreenReaderListener::readLines() {
    _pending += _process.readAllStandardOutput();
    qsizetype end = 0;
    // Output arrives in arbitrary pieces, so only complete lines are taken. If one and a half
    // records are there, the first is parsed and the half stays in _pending for the next call.
    while ((end = _pending.indexOf('\n')) >= 0) {
        const QByteArray line = _pending.left(end);
        _pending.remove(0, end + 1);
        // A line that is not a JSON object gives an empty one here and is stored below with empty
        // texts and a detail of 0.
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.contains(QLatin1String("ready"))) {
            _ready = record.value(QLatin1String("ready")).toBool();
            if (!_ready)
                _failure = record.value(QLatin1String("why")).toString();
            continue;
        }
        _heard << Heard{record.value(QLatin1String("event")).toString(),
                        record.value(QLatin1String("role")).toString(),
                        record.value(QLatin1String("name")).toString(),
                        record.value(QLatin1String("description")).toString(),
                        record.value(QLatin1String("detail")).toInt()};
    }
}

QList<ScreenReaderListener::Heard> ScreenReaderListener::heard() {
    readLines();
    return _heard;
}

void ScreenReaderListener::forget() {
    // Takes in the lines that have already arrived so that they are dropped as well and do not
    // turn up in the next query.
    readLines();
    _heard.clear();
}

bool ScreenReaderListener::heardNameChange(const QString& role, const QString& name) {
    // Searches everything since the last forget(), in any order, and the texts must match exactly.
    const QList<Heard> all = heard();
    return std::any_of(all.begin(), all.end(), [&](const Heard& heard) {
        return heard.event == u"object:property-change:accessible-name" && heard.role == role &&
               heard.name == name;
    });
}

bool ScreenReaderListener::heardShown(const QString& role, const QString& name,
                                      const QString& description) {
    const QList<Heard> all = heard();
    return std::any_of(all.begin(), all.end(), [&](const Heard& heard) {
        // A detail of 1 means that the state was switched on; the same event with 0 reports hiding
        // and does not count.
        return heard.event == u"object:state-changed:showing" && heard.detail == 1 &&
               heard.role == role && heard.name == name && heard.description == description;
    });
}

QString ScreenReaderListener::transcript() {
    QStringList lines;
    // One line per record, such as: object:state-changed:showing from button "Save" (Saves the
    // form) 1.
    for (const Heard& heard : heard())
        lines << QStringLiteral("%1 from %2 \"%3\" (%4) %5")
                     .arg(heard.event, heard.role, heard.name, heard.description)
                     .arg(heard.detail);
    return lines.join(QLatin1Char('\n'));
}
