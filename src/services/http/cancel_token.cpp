/*
 * Cancels at most once, setting the flag before the signal so that listeners already see it.
 */
#include "services/http/cancel_token.h"

void CancelToken::cancel() {
    if (_cancelled)
        return;
    _cancelled = true;
    emit cancelled();
}
