/*
 * Turns starting with the session on and off by creating or deleting one desktop entry file. The
 * state lives on disk alone: each call works out the path again and looks at the file, so nothing
 * cached can disagree with it. Writing builds the text from the program path given at
 * construction, and failures are logged before they are thrown.
 */
#include "desktop/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcAutostartEntry, "AutostartEntry")

namespace {

// An Exec argument: bare when it holds only plain characters, otherwise in double quotes with
// the characters the Exec rules reserve escaped; backslashes are doubled once more because the
// whole value is itself an escaped string. A '%' is a field code unless doubled.
QString execArgument(QString argument) {
    // Doubled before the plain test, which accepts '%': /opt/50%/app becomes /opt/50%%/app and
    // still goes out bare.
    argument.replace(u'%', QStringLiteral("%%"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+%-]+$"));
    if (plain.match(argument).hasMatch())
        return argument;
    QString quoted;
    for (const QChar c : argument) {
        // Two layers are undone on reading. A '$' is written as \\$, which string unescaping turns
        // into \$ and unquoting into $; one backslash is written as four for the same reason.
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\");
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\");
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

} // namespace

AutostartEntry::AutostartEntry(QString program) : _program(std::move(program)) {}

QString AutostartEntry::filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/zelmora-vpn.desktop");
}

QString AutostartEntry::contents(const QString& program) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the program path is
    // not taken for the flag's place.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zelmora VPN\n"
                          "Comment=Start Zelmora VPN in the tray\n"
                          "Exec=%1 %2\n"
                          "Icon=zelmora-vpn\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program), hiddenFlag);
}

bool AutostartEntry::isEnabled() const {
    return QFileInfo::exists(filePath());
}

void AutostartEntry::enable() const {
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        throw AutostartError("the autostart folder could not be made");
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failed
    // write leaves an earlier entry untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents(_program).toUtf8()) < 0 ||
        !file.commit()) {
        qCWarning(lcAutostartEntry).noquote() << "❌ could not write" << path;
        throw AutostartError("the autostart entry could not be written");
    }
    qCInfo(lcAutostartEntry).noquote() << "✅ start with the session:" << path;
}

void AutostartEntry::disable() const {
    const QString path = filePath();
    // An entry that is already gone counts as success, so turning the setting off twice does not
    // throw.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        qCWarning(lcAutostartEntry).noquote() << "❌ could not remove" << path;
        throw AutostartError("the autostart entry could not be removed");
    }
    qCInfo(lcAutostartEntry).noquote() << "⏹️ no start with the session";
}
