#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Turns the backend's English registration refusals into Arabic.
class RegisterErrorMessages {
    Q_DECLARE_TR_FUNCTIONS(RegisterErrorMessages)

public:
    RegisterErrorMessages() = delete;

    // The Arabic text for a server message, or nothing when no row of the table matches.
    // "field required" must be the whole message; otherwise the first row whose fragment occurs
    // anywhere in the lower-cased, trimmed message wins.
    static std::optional<QString> tryTranslate(const QString& message);

    // Lower-case English fragment → Arabic source text (tryTranslate answers its translation),
    // in matching order. Order matters: rows 12 and 14 contain row 18's fragment, and row 27's
    // fragment begins row 26's.
    static const QList<QPair<QString, const char*>>& table();
};
