#pragma once

#include "platform/link_opener.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Records every link handed to the platform and answers from a script: the scheme's own answer
// when it has one, `answer` otherwise. Install it with LinkOpener::replace.
class RecordingLinkOpener : public LinkOpener {
public:
    enum class Answer { Opened, Refused, Throws };

    Answer answer = Answer::Opened;
    QHash<QString, Answer> answerForScheme;
    QList<QUrl> opened;

    bool open(const QUrl& url) override;

    // The same answer, opened or refused, for every link.
    void acceptAll(bool accept);
    // The recorded links as they were sent (percent-encoded).
    QStringList openedTexts() const;
};
