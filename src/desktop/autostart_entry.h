#pragma once

#include <QString>

#include <stdexcept>

// The autostart entry could not be written or removed.
class AutostartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starting with the session: an XDG autostart entry (autostart/zelmora-vpn.desktop under the
// user's configuration folder) that starts the client hidden in the tray. The entry's presence
// is the setting itself, so removing it by hand turns the setting off.
class AutostartEntry {
public:
    // `program` is the absolute path of the client the entry starts.
    explicit AutostartEntry(QString program);

    static QString filePath();
    // The entry's text for `program`, quoted as desktop entries require.
    static QString contents(const QString& program);

    bool isEnabled() const;
    // Both throw AutostartError when the file system refuses.
    void enable() const;
    void disable() const;

    static inline const QString hiddenFlag = QStringLiteral("--hidden");

private:
    QString _program;
};
