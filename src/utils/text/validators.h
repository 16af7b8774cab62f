#pragma once

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

#include <optional>

// The rules for text typed into the sign-in and account-creation forms. Each rule maps the
// field's current text (a null QString counts as "") to nothing when the text is acceptable or
// to the one Arabic message the form shows under the field. Pure, cheap, never fails.
class Validators {
    Q_DECLARE_TR_FUNCTIONS(Validators)

public:
    Validators() = delete;

    static std::optional<QString> username(const QString& value);
    static std::optional<QString> password(const QString& value);
    static std::optional<QString> registerUsername(const QString& value);
    static std::optional<QString> registerPassword(const QString& value);
    static std::optional<QString> confirmPassword(const QString& value, const QString& password);
    static std::optional<QString> phone(const QString& value);
    static std::optional<QString> name(const QString& value, const QString& label);

private:
    // Compiled on first use and kept for the life of the process.
    static const QRegularExpression& _nonDigits();
    static const QRegularExpression& _phonePattern();
    static const QRegularExpression& _usernamePattern();
    static const QRegularExpression& _usernameStart();
    static const QRegularExpression& _namePattern();
};
