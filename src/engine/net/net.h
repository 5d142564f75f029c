#pragma once
// HTTP downloads. Requests run on a small pool of worker threads; their results wait in a
// queue until the frame loop calls Pump() on the main thread, which is the only place
// callbacks run and requests turn done. Game code therefore never sees a result in the
// middle of a frame step and never touches another thread.
//
// Addresses: "http://" and "https://" go to the network; "file://" + an absolute path reads
// that file from disk through the same queue (cached downloads are read this way). Any
// other scheme fails.
//
// Failures are results, never exceptions: a network error, a time-out, an HTTP status of
// 400 or more, a body over the size limit, a missing file or the offline switch all give
// ok == false with a readable error text.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One GET. Fill with designated initialisers: {.url = "...", .timeoutSeconds = 10}.
struct HttpRequestDef {
    std::string url;
    // Whole-request limit in seconds, counted from Get: time spent waiting for a free worker,
    // connecting and transferring all count, and a request still waiting when it runs out
    // fails in the next Pump. 0 or less means no limit. "file://" reads have none.
    double timeoutSeconds = 30.0;
    // A body longer than this is cut off at this many bytes and the request fails.
    std::size_t maxBodyBytes = 16u * 1024u * 1024u;
    // Extra request headers as (name, value). A name that is not a plain token or a value
    // holding a line break fails the request instead of being sent.
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpResult {
    bool ok = false;
    // HTTP status of the last response; 0 when no response came (network error, time-out,
    // offline, file reads, cancelled).
    long status = 0;
    // Bytes received (the decoded body). Kept on HTTP errors too, for diagnosis.
    std::vector<std::uint8_t> body;
    // Empty when ok.
    std::string error;

    std::string Text() const { return std::string(body.begin(), body.end()); }
};

// Shared state of one request: the handle game code keeps to poll, cancel or wait on it.
// Several readers may poll one request. IsDone() and Result() change only inside Pump() (or
// Cancel()), so within one frame step they are stable. Use from the main thread only.
class HttpRequest {
public:
    explicit HttpRequest(std::string url) : url_(std::move(url)) {}
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& Url() const { return url_; }
    // True once the result was delivered by Pump(), or the request was cancelled.
    bool IsDone() const { return done_; }
    // The final result; a default (not ok, empty) result until IsDone().
    const HttpResult& Result() const { return result_; }

    // Stops the request: its callback is never called, the transfer is abandoned, and the
    // request is done at once with the error "cancelled". No effect once done.
    void Cancel();
    bool IsCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    friend class HttpClient;
    std::string url_;
    std::atomic<bool> cancelled_{false};  // read by the worker to abort the transfer
    bool done_ = false;
    HttpResult result_;
};

using HttpRequestHandle = std::shared_ptr<HttpRequest>;
using HttpCallback = std::function<void(const HttpResult&)>;

struct HttpClientDef {
    int workerCount = 4;
};

// A client owns its worker threads. They start with the first request and are joined by
// Shutdown() or the destructor, so no thread outlives the client.
class HttpClient {
public:
    explicit HttpClient(HttpClientDef def = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET. `onDone` (may be empty) runs inside a later Pump() on the calling thread
    // of Pump, unless the request is cancelled first.
    HttpRequestHandle Get(HttpRequestDef def, HttpCallback onDone = {});
    // As above, but the callback is skipped when `owner` has expired by delivery time, so a
    // callback may capture its owner's members safely.
    HttpRequestHandle Get(HttpRequestDef def, std::weak_ptr<const void> owner, HttpCallback onDone);

    // Delivers every result finished so far, oldest first: marks its request done and calls
    // its callback. Results that finish while it runs wait for the next call. An exception
    // from a callback is logged and ends only that callback. Returns how many were delivered.
    std::size_t Pump();

    // While offline, every network request fails with the error "no network" (delivered by a
    // later Pump, like a real failure). "file://" reads still work, and so do requests to an
    // origin allowed below.
    void SetOffline(bool offline);
    bool IsOffline() const;
    // Requests to `origin` ("scheme://host[:port]", compared without regard to the letter case
    // of scheme and host) are still sent while offline: a test server on the loopback stays
    // reachable from a run that is otherwise cut off. An empty text forgets every allowed origin.
    void AllowWhileOffline(std::string_view origin);

    // Requests started and not yet delivered (queued, running or waiting for Pump).
    std::size_t PendingCount() const;
    // Results finished by the workers and waiting for Pump.
    std::size_t ReadyCount() const;

    // Abandons every request not yet delivered (each becomes done with the error
    // "shut down", callbacks are not called) and joins the workers. Later requests start
    // the workers again.
    void Shutdown();

private:
    struct State;
    HttpRequestHandle Submit(HttpRequestDef def, std::weak_ptr<const void> owner, bool hasOwner,
                             HttpCallback onDone);
    std::unique_ptr<State> state_;
};

// The process-wide client the game uses. The frame loop calls Http::Pump() once per frame
// and Http::Shutdown() on exit (the client is also shut down at process exit).
namespace Http {
HttpClient& Client();
inline HttpRequestHandle Get(HttpRequestDef def, HttpCallback onDone = {}) {
    return Client().Get(std::move(def), std::move(onDone));
}
inline HttpRequestHandle Get(HttpRequestDef def, std::weak_ptr<const void> owner,
                             HttpCallback onDone) {
    return Client().Get(std::move(def), std::move(owner), std::move(onDone));
}
inline std::size_t Pump() {
    return Client().Pump();
}
inline void SetOffline(bool offline) {
    Client().SetOffline(offline);
}
inline bool IsOffline() {
    return Client().IsOffline();
}
inline void AllowWhileOffline(std::string_view origin) {
    Client().AllowWhileOffline(origin);
}
inline void Shutdown() {
    Client().Shutdown();
}
}  // namespace Http

}  // namespace engine
