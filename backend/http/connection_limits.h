#pragma once

#include "http/http_request_parser.h"

// How much of the server one client, and all clients together, may hold.
struct ConnectionLimits {
    HttpRequestParser::Limits request;
    int maxConnections = 512;
    int maxConnectionsPerAddress = 64;
    // A request must arrive whole within this time of the connection opening or of the
    // previous answer; an idle keep-alive connection is closed after it too.
    int idleTimeoutMs = 30000;
};
