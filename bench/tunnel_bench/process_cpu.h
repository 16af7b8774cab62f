#pragma once

#include <QtGlobal>

// Processor time used so far by a process and every process it started - those still running
// and those it has waited for - in clock ticks (sysconf(_SC_CLK_TCK) a second).
qint64 processTreeTicks(qint64 pid);
