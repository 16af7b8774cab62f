/*
 * Sets the flag before emitting, so listeners already see isComplete() as true.
 */
#include "utils/async/shared_task.h"

void Completion::complete() {
    if (_complete)
        return;
    _complete = true;
    emit completed();
}
