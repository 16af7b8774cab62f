/*
 * Records each link before choosing the answer, so refused and throwing ones are listed too.
 */
#include "recording_link_opener.h"

#include <stdexcept>

bool RecordingLinkOpener::open(const QUrl& url) {
    opened << url;
    switch (answerForScheme.value(url.scheme(), answer)) {
    case Answer::Opened:
        return true;
    case Answer::Refused:
        return false;
    case Answer::Throws:
        break;
    }
    throw std::runtime_error("no application for the link");
}

void RecordingLinkOpener::acceptAll(bool accept) {
    // Answers set per scheme take precedence over `answer`, so they have to go for the new one to
    // hold for every link.
    answerForScheme.clear();
    answer = accept ? Answer::Opened : Answer::Refused;
}

QStringList RecordingLinkOpener::openedTexts() const {
    QStringList texts;
    for (const QUrl& url : opened)
        texts << url.toString(QUrl::FullyEncoded);
    return texts;
}
