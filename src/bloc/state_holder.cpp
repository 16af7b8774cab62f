/*
 * Closes a holder once, marking it closed before onClose() runs.
 */
#include "bloc/state_holder.h"

void StateHolder::close() {
    if (_closed)
        return;
    _closed = true;
    onClose();
}
