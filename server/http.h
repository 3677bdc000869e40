// The HTTP side: cpp-httplib's requests parsed into the API's, its answers written back, one
// log line a request.
#pragma once

#include <httplib.h>

#include "api.h"
#include "log.h"
#include "queue.h"

namespace server {

void SetUpHttp(httplib::Server& http, Api& api, Workers& workers, Log& log);

// Binds `host`:`port` (0: a free port) for listen_after_bind; the port, or -1.
int BindServer(httplib::Server& http, const std::string& host, int port);

}  // namespace server
