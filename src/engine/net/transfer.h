#pragma once
// The blocking part of a request, run on a worker thread. Nothing here touches game state or
// the log console (neither is thread-safe); everything is reported in the returned result.
#include <atomic>
#include <string>

#include "engine/net/net.h"

namespace engine::net_detail {

// Set by the client; the transfer polls them and gives up when either turns true.
struct AbortFlags {
    const std::atomic<bool>* cancelled = nullptr;
    const std::atomic<bool>* stopping = nullptr;
};

// Once per process, before any worker starts: libcurl's global set-up is not thread-safe.
void InitTransfers();

bool IsFileUrl(std::string_view url);

// The error text of a request that ran out of time.
std::string TimeoutError(double timeoutSeconds);

// GET over HTTP(S) with libcurl, honouring the definition's limits. `limitSeconds` is the time
// the request has left (its time-out less the time it waited for a worker); 0 or less means no
// limit.
HttpResult PerformHttp(const HttpRequestDef& def, AbortFlags abort, double limitSeconds);

// Reads a "file://" address from disk, honouring maxBodyBytes.
HttpResult PerformFile(const HttpRequestDef& def);

}  // namespace engine::net_detail
