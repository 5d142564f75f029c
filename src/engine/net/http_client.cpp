#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/base/base.h"
#include "engine/net/net.h"
#include "engine/net/transfer.h"

namespace engine {

void HttpRequest::Cancel() {
    if (done_) return;
    cancelled_.store(true, std::memory_order_relaxed);
    done_ = true;
    result_ = HttpResult{};
    result_.error = "cancelled";
}

namespace {

using Clock = std::chrono::steady_clock;

// One request on its way. A job always travels worker -> ready queue -> Pump, so its
// callback (and whatever the callback captured) is only ever destroyed on the main thread.
struct Job {
    HttpRequestDef def;
    HttpRequestHandle request;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
    HttpCallback onDone;
    bool sentWhileOffline = false;  // its origin is allowed while offline
    // The time-out runs from Get, so time spent waiting for a free worker counts.
    bool hasDeadline = false;
    Clock::time_point deadline;
    HttpResult result;  // written by the worker before the job enters the ready queue
};

HttpResult TimedOut(const HttpRequestDef& def) {
    HttpResult result;
    result.error = net_detail::TimeoutError(def.timeoutSeconds);
    return result;
}

using JobPtr = std::unique_ptr<Job>;

// "scheme://authority" of an address, lower-cased (the path and the user part's case are not
// looked at: an origin never holds them); empty when the address has no "://".
std::string OriginOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::size_t end = url.find_first_of("/?#", scheme + 3);
    if (end == std::string_view::npos) end = url.size();
    std::string origin(url.substr(0, end));
    for (char& c : origin) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return origin;
}

}  // namespace

// Threads: workers take jobs from `queue` and put them, finished, into `ready`; both are
// guarded by `mutex`. Everything about HttpRequest objects except the cancel flag is
// touched only by the thread calling Get/Pump/Shutdown (the main thread).
struct HttpClient::State {
    HttpClientDef def;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<JobPtr> queue;
    std::deque<JobPtr> ready;
    std::size_t running = 0;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};
    std::atomic<bool> offline{false};
    std::vector<std::string> allowedOrigins;  // guarded by `mutex`

    bool AllowedLocked(std::string_view url) const {
        const std::string origin = OriginOf(url);
        return !origin.empty() &&
               std::find(allowedOrigins.begin(), allowedOrigins.end(), origin) != allowedOrigins.end();
    }

    void StartWorkersLocked() {
        if (!workers.empty()) return;
        const int count = def.workerCount > 0 ? def.workerCount : 1;
        for (int i = 0; i < count; ++i) workers.emplace_back([this] { WorkerLoop(); });
    }

    void WorkerLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping.load() || !queue.empty(); });
            if (stopping.load()) return;
            JobPtr job = std::move(queue.front());
            queue.pop_front();
            ++running;
            lock.unlock();
            Perform(*job);
            lock.lock();
            --running;
            ready.push_back(std::move(job));
        }
    }

    void Perform(Job& job) {
        if (job.request->IsCancelled()) return;  // Pump drops it without a callback
        if (net_detail::IsFileUrl(job.def.url)) {
            job.result = net_detail::PerformFile(job.def);
        } else if (offline.load() && !job.sentWhileOffline) {
            job.result = OfflineResult();
        } else if (!job.hasDeadline) {
            job.result = net_detail::PerformHttp(job.def, {&job.request->cancelled_, &stopping}, 0);
        } else {
            const double left = std::chrono::duration<double>(job.deadline - Clock::now()).count();
            job.result = left > 0 ? net_detail::PerformHttp(
                                        job.def, {&job.request->cancelled_, &stopping}, left)
                                  : TimedOut(job.def);
        }
    }

    // Queued jobs whose time ran out while every worker was busy fail now, as if their
    // transfer had timed out.
    void ExpireQueuedLocked() {
        const Clock::time_point now = Clock::now();
        for (auto it = queue.begin(); it != queue.end();) {
            Job& job = **it;
            if (job.hasDeadline && now >= job.deadline && !net_detail::IsFileUrl(job.def.url)) {
                job.result = TimedOut(job.def);
                ready.push_back(std::move(*it));
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
    }

    static HttpResult OfflineResult() {
        HttpResult result;
        result.error = "no network";
        return result;
    }
};

HttpClient::HttpClient(HttpClientDef def) : state_(std::make_unique<State>()) {
    state_->def = def;
    net_detail::InitTransfers();
}

HttpClient::~HttpClient() {
    Shutdown();
}

HttpRequestHandle HttpClient::Get(HttpRequestDef def, HttpCallback onDone) {
    return Submit(std::move(def), {}, false, std::move(onDone));
}

HttpRequestHandle HttpClient::Get(HttpRequestDef def, std::weak_ptr<const void> owner,
                                  HttpCallback onDone) {
    return Submit(std::move(def), std::move(owner), true, std::move(onDone));
}

HttpRequestHandle HttpClient::Submit(HttpRequestDef def, std::weak_ptr<const void> owner,
                                     bool hasOwner, HttpCallback onDone) {
    auto job = std::make_unique<Job>();
    job->request = std::make_shared<HttpRequest>(def.url);
    job->def = std::move(def);
    job->owner = std::move(owner);
    job->hasOwner = hasOwner;
    job->onDone = std::move(onDone);
    const double timeout = job->def.timeoutSeconds;
    if (timeout > 0 && std::isfinite(timeout)) {
        job->hasDeadline = true;
        // Capped so a huge time-out cannot overflow the clock.
        job->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::min(timeout, 1e8)));
    }
    HttpRequestHandle handle = job->request;

    State& s = *state_;
    std::lock_guard lock(s.mutex);
    job->sentWhileOffline = s.AllowedLocked(job->def.url);
    if (s.offline.load() && !job->sentWhileOffline && !net_detail::IsFileUrl(job->def.url)) {
        // Fails like a real unreachable network: through the ready queue, in a later Pump.
        job->result = State::OfflineResult();
        s.ready.push_back(std::move(job));
        return handle;
    }
    s.queue.push_back(std::move(job));
    s.StartWorkersLocked();
    s.wake.notify_one();
    return handle;
}

std::size_t HttpClient::Pump() {
    std::deque<JobPtr> finished;
    {
        std::lock_guard lock(state_->mutex);
        state_->ExpireQueuedLocked();
        finished.swap(state_->ready);
    }
    std::size_t delivered = 0;
    for (JobPtr& job : finished) {
        HttpRequest& request = *job->request;
        if (request.done_) continue;  // cancelled: no callback
        request.result_ = std::move(job->result);
        request.done_ = true;
        ++delivered;
        if (!job->onDone) continue;
        if (job->hasOwner && job->owner.expired()) continue;
        try {
            job->onDone(request.result_);
        } catch (const std::exception& e) {
            Debug::LogError("HTTP callback for " + request.Url() + " failed: " + e.what());
        } catch (...) {
            Debug::LogError("HTTP callback for " + request.Url() + " failed");
        }
    }
    return delivered;
}

void HttpClient::SetOffline(bool offline) {
    state_->offline.store(offline);
}
bool HttpClient::IsOffline() const {
    return state_->offline.load();
}

void HttpClient::AllowWhileOffline(std::string_view origin) {
    std::lock_guard lock(state_->mutex);
    if (origin.empty()) {
        state_->allowedOrigins.clear();
        return;
    }
    std::string normal = OriginOf(origin);
    if (!normal.empty()) state_->allowedOrigins.push_back(std::move(normal));
}

std::size_t HttpClient::PendingCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size() + state_->running + state_->ready.size();
}

std::size_t HttpClient::ReadyCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->ready.size();
}

void HttpClient::Shutdown() {
    State& s = *state_;
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(s.mutex);
        s.stopping.store(true);
        workers.swap(s.workers);
    }
    s.wake.notify_all();
    for (std::thread& worker : workers) worker.join();

    std::deque<JobPtr> abandoned;
    {
        std::lock_guard lock(s.mutex);
        abandoned.swap(s.queue);
        for (JobPtr& job : s.ready) abandoned.push_back(std::move(job));
        s.ready.clear();
        s.stopping.store(false);
    }
    for (JobPtr& job : abandoned) {
        HttpRequest& request = *job->request;
        if (request.done_) continue;
        request.result_ = HttpResult{};
        request.result_.error = "shut down";
        request.done_ = true;
    }
}

namespace Http {
HttpClient& Client() {
    static HttpClient client;
    return client;
}
}  // namespace Http

}  // namespace engine
