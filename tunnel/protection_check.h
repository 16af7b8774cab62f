#pragma once

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>

// One line of the protection report: what was checked, how it came out, why (English, for logs
// and the service's own users), and the facts a client words in its own language.
struct ProtectionCheck {
    enum class Result { Ok, Notice, Failed };

    QLatin1StringView name;
    Result result = Result::Ok;
    QString reason;
    QJsonObject facts;

    QJsonObject toJson() const;
    static QLatin1StringView resultName(Result result);
};
