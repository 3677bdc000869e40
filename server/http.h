// The HTTP side: cpp-httplib's requests parsed into the API's, its answers written back, one
// log line a request.
#pragma once

#include <httplib.h>

#include "api.h"
#include "log.h"
#include "queue.h"

namespace server {

void SetUpHttp(httplib::Server& http, Api& api, Workers& workers, Log& log);

}  // namespace server
