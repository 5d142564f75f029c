/*
 * Runs the HTTP client against a small server on the local machine. Get hands a request to worker
 * threads, and the outcome becomes visible only when Pump runs on the calling thread, which
 * completes the handle and calls the callback. The tests therefore pump in a loop until a
 * condition holds. They cover results, time-outs, size limits, offline mode, owners, cancelling
 * and shutdown, and use hit counters in the server to tell whether a request really arrived.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "engine/base/log.h"
#include "engine/net/net.h"
#include "loopback_server.h"

namespace {

using engine::HttpClient;
using engine::HttpRequestHandle;
using engine::HttpResult;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Console::SetEcho(false);
        auto& s = server_.server();
        s.Get("/text", [this](const httplib::Request& req, httplib::Response& res) {
            ++textHits_;
            res.set_content("hello " + req.get_header_value("X-Greeting"), "text/plain");
        });
        s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            // The length is given because the data starts with a zero byte, where a plain literal
            // would end at once.
            res.set_content(std::string("\x00\x01\xff\x7f", 4), "application/octet-stream");
        });
        s.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
        });
        s.Get("/status", [](const httplib::Request& req, httplib::Response& res) {
            // The body is set whatever the code, so failures have something to keep.
            res.status = std::stoi(req.get_param_value("code"));
            res.set_content("status body", "text/plain");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the stall, so a test can wait until its transfer is really under way.
            ++slowHits_;
            // Stalls well past any time-out the tests use, but never past teardown.
            for (int i = 0; i < 300 && !server_.stopping(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            res.set_content("late", "text/plain");
        });
        // The routes are in place before the server starts to answer.
        server_.Start();
    }

    // Starts a GET and pumps until it is delivered; the callback result is returned.
    HttpResult Fetch(engine::HttpRequestDef def) {
        HttpResult got;
        bool called = false;
        HttpRequestHandle request = client_.Get(std::move(def), [&](const HttpResult& r) {
            got = r;
            called = true;
        });
        // The callback sits on the caller's thread, so this loop has to pump; just waiting would
        // never finish the request.
        EXPECT_TRUE(PumpUntil(client_, [&] { return request->IsDone(); }));
        EXPECT_TRUE(called);
        return got;
    }

    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    LoopbackServer server_;
    HttpClient client_;
    // Raised on server threads and read by the test, hence atomic.
    std::atomic<int> textHits_{0};
    std::atomic<int> slowHits_{0};
};

TEST_F(HttpClientTest, GetsTextAndBytesWithRequestHeaders) {
    HttpResult text = Fetch({.url = server_.Url("/text"), .headers = {{"X-Greeting", "there"}}});
    EXPECT_TRUE(text.ok) << text.error;
    EXPECT_EQ(text.status, 200);
    EXPECT_EQ(text.Text(), "hello there");
    EXPECT_EQ(text.error, "");

    HttpResult bytes = Fetch({.url = server_.Url("/bytes")});
    EXPECT_TRUE(bytes.ok) << bytes.error;
    EXPECT_EQ(bytes.body, (std::vector<std::uint8_t>{0x00, 0x01, 0xff, 0x7f}));
}

TEST_F(HttpClientTest, StatusFromFourHundredUpIsAFailure) {
    struct Case {
        int code;
        bool ok;
    };
    // 399 and 400 sit on either side of the limit.
    for (Case c : {Case{200, true}, Case{204, true}, Case{399, true}, Case{400, false},
                   Case{404, false}, Case{500, false}}) {
        HttpResult r = Fetch({.url = server_.Url("/status?code=" + std::to_string(c.code))});
        EXPECT_EQ(r.ok, c.ok) << c.code;
        // The status is kept for a failed answer too; 0 is left for requests that got no answer.
        EXPECT_EQ(r.status, c.code);
        if (!c.ok) {
            EXPECT_EQ(r.error, "HTTP " + std::to_string(c.code));
            EXPECT_EQ(r.Text(), "status body");  // kept for diagnosis
        }
    }
}

TEST_F(HttpClientTest, TimeOutFailsTheRequest) {
    // The server stalls for up to 3 s, ten times the time allowed here.
    HttpResult r = Fetch({.url = server_.Url("/slow"), .timeoutSeconds = 0.3});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "timed out after 0.3 s");
}

TEST_F(HttpClientTest, AnAddressThatDoesNotAnswerFailsThroughItsCallback) {
    SilentListener silent;
    HttpResult stalled = Fetch({.url = silent.Url("/scores"), .timeoutSeconds = 0.3});
    EXPECT_FALSE(stalled.ok);
    EXPECT_EQ(stalled.status, 0);
    EXPECT_EQ(stalled.error, "timed out after 0.3 s");

    // Nothing listens at this address, so the connection fails well inside the 5 s instead of
    // timing out.
    HttpResult refused = Fetch({.url = SilentListener::ClosedUrl("/scores"), .timeoutSeconds = 5});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, 0);
    // Leaves out the first letter so that both Connect and connect match.
    EXPECT_NE(refused.error.find("onnect"), std::string::npos) << refused.error;

    // An owner gone while the request hangs hears nothing when it fails.
    auto owner = std::make_shared<int>(1);
    bool ownerCalled = false;
    HttpRequestHandle owned = client_.Get({.url = silent.Url("/icon"), .timeoutSeconds = 0.3},
                                          owner, [&](const HttpResult&) { ownerCalled = true; });
    // The client does not keep the owner alive, so this ends it. The callback is skipped, yet the
    // handle still completes with its error.
    owner.reset();
    ASSERT_TRUE(PumpUntil(client_, [&] { return owned->IsDone(); }));
    EXPECT_FALSE(ownerCalled);
    EXPECT_EQ(owned->Result().error, "timed out after 0.3 s");
}

TEST_F(HttpClientTest, TheTimeOutCountsTheWaitForABusyWorker) {
    // With a single worker, one stalled transfer blocks everything behind it.
    HttpClient single({.workerCount = 1});
    // A time-out of 0 does not fail at once; the request stays open.
    HttpRequestHandle stuck = single.Get({.url = server_.Url("/slow"), .timeoutSeconds = 0});
    // Waits until the server has the request, so the worker is certainly busy before the second
    // one is queued.
    ASSERT_TRUE(PumpUntil(single, [&] { return slowHits_ > 0; }));
    bool called = false;
    HttpRequestHandle waiting = single.Get({.url = server_.Url("/text"), .timeoutSeconds = 0.2},
                                           [&](const HttpResult& r) { called = !r.ok; });
    ASSERT_TRUE(PumpUntil(single, [&] { return waiting->IsDone(); }));
    EXPECT_TRUE(called);
    EXPECT_EQ(waiting->Result().error, "timed out after 0.2 s");
    EXPECT_FALSE(stuck->IsDone()) << "failed while the only worker was still busy";
    EXPECT_EQ(textHits_, 0) << "never sent";
    // Lets the worker go without sitting out the rest of the stall.
    stuck->Cancel();
}

TEST_F(HttpClientTest, BodyOverTheLimitIsCutOffAndFails) {
    struct Case {
        std::size_t size;
        bool ok;
    };
    // A body of exactly 1000 bytes passes. One byte more fails, but the first 1000 bytes are still
    // kept.
    for (Case c : {Case{1000, true}, Case{1001, false}, Case{200000, false}}) {
        HttpResult r =
            Fetch({.url = server_.Url("/sized?n=" + std::to_string(c.size)), .maxBodyBytes = 1000});
        EXPECT_EQ(r.ok, c.ok) << c.size;
        EXPECT_EQ(r.body.size(), 1000u) << c.size;
        if (!c.ok) {
            EXPECT_EQ(r.error, "response body larger than 1000 bytes");
        }
    }
}

TEST_F(HttpClientTest, RefusesBadAddressesAndHeaders) {
    struct Case {
        engine::HttpRequestDef def;
        std::string error;
    };
    const Case cases[] = {
        {{.url = "ftp://127.0.0.1/x"}, "unsupported address: \"ftp://127.0.0.1/x\""},
        {{.url = ""}, "unsupported address: \"\""},
        {{.url = server_.Url("/text"), .headers = {{"X-A", "1\r\nX-Injected: 2"}}},
         "invalid request header \"X-A\""},
        {{.url = server_.Url("/text"), .headers = {{"Bad Name", "1"}}},
         "invalid request header \"Bad Name\""},
        {{.url = "file://relative/path"},
         "file address is not an absolute path: \"file://relative/path\""},
    };
    for (const Case& c : cases) {
        // Fetch expects the callback to run, so a refusal must arrive like any other result.
        HttpResult r = Fetch(c.def);
        EXPECT_FALSE(r.ok) << c.def.url;
        EXPECT_EQ(r.error, c.error);
    }
    // The two requests with bad headers had a working address, so this shows that they were
    // stopped before sending.
    EXPECT_EQ(textHits_, 0);
}

TEST_F(HttpClientTest, ReadsFileAddressesFromDisk) {
    const std::filesystem::path dir = ::testing::TempDir() + "/http_file_test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "icon+/=.bin";  // a Base64-style cache name
    // The slash in the name makes a folder icon+ holding a file =.bin, so that folder has to exist
    // first.
    std::filesystem::create_directories(file.parent_path());
    {
        // The inner block closes the stream, so the bytes are on disk before the request reads
        // them.
        std::ofstream out(file, std::ios::binary);
        out << std::string("\x89PNG\x00z", 6);
    }

    // The path goes in unescaped, and + and = must be taken literally.
    HttpRequestHandle request = client_.Get({.url = "file://" + file.string()});
    EXPECT_FALSE(request->IsDone());  // never answered inside Get
    ASSERT_TRUE(PumpUntil(client_, [&] { return request->IsDone(); }));
    EXPECT_TRUE(request->Result().ok) << request->Result().error;
    EXPECT_EQ(request->Result().Text(), std::string("\x89PNG\x00z", 6));

    // The body limit holds for files as well, and the first 4 bytes are kept.
    HttpResult limited = Fetch({.url = "file://" + file.string(), .maxBodyBytes = 4});
    EXPECT_FALSE(limited.ok);
    EXPECT_EQ(limited.body.size(), 4u);

    const std::string missing = (dir / "missing.bin").string();
    HttpResult gone = Fetch({.url = "file://" + missing});
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.error, "file not found: " + missing);

    HttpResult folder = Fetch({.url = "file://" + dir.string()});
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.error, "not a regular file: " + dir.string());
}

TEST_F(HttpClientTest, OfflineSwitchFailsNetworkRequestsInALaterPump) {
    client_.SetOffline(true);
    ASSERT_TRUE(client_.IsOffline());
    bool called = false;
    HttpRequestHandle request =
        client_.Get({.url = server_.Url("/text")}, [&](const HttpResult&) { called = true; });
    // The outcome is already settled, but code that stores the handle after Get must not have its
    // callback run before that.
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(called);
    client_.Pump();
    EXPECT_TRUE(called);
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->Result().ok);
    EXPECT_EQ(request->Result().error, "no network");

    // Local files are not the network.
    const std::string file = ::testing::TempDir() + "/offline.txt";
    // The temporary stream closes at the end of this statement, so the file is complete for the
    // next line.
    std::ofstream(file) << "cached";
    EXPECT_EQ(Fetch({.url = "file://" + file}).Text(), "cached");

    client_.SetOffline(false);
    EXPECT_TRUE(Fetch({.url = server_.Url("/text")}).ok);
    // Only the last request reached the server; the offline one was never sent.
    EXPECT_EQ(textHits_, 1);
}

TEST_F(HttpClientTest, AnOriginAllowedWhileOfflineIsStillReached) {
    client_.SetOffline(true);
    // The server's origin in another letter case; the same host on another port stays cut off.
    std::string origin = server_.Url("");
    // Schemes ignore case, so the changed spelling must still match.
    origin.replace(0, 4, "HTTP");
    client_.AllowWhileOffline(origin);
    // The text ends after the space because no greeting header was sent.
    EXPECT_EQ(Fetch({.url = server_.Url("/text")}).Text(), "hello ");
    const std::string otherPort = SilentListener::ClosedUrl("/text");
    EXPECT_EQ(Fetch({.url = otherPort}).error, "no network");
    EXPECT_EQ(Fetch({.url = "http://localhost" + server_.Url("/text").substr(16)}).error, "no network");
    EXPECT_EQ(textHits_, 1);

    // An empty origin withdraws the permission.
    client_.AllowWhileOffline("");
    EXPECT_EQ(Fetch({.url = server_.Url("/text")}).error, "no network");
    EXPECT_EQ(textHits_, 1);
}

TEST_F(HttpClientTest, ResultsArriveOnlyThroughPumpOnTheCallingThread) {
    std::thread::id calledOn;
    int calls = 0;
    HttpRequestHandle request = client_.Get({.url = server_.Url("/text")}, [&](const HttpResult&) {
        calledOn = std::this_thread::get_id();
        ++calls;
    });
    // Waits for a finished result without pumping, so the checks below see the state between the
    // worker's end and delivery.
    ASSERT_TRUE(WaitReady(client_, 1));
    // Finished by the worker, but nothing is visible until the frame loop pumps.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(request->IsDone());
    // A finished request counts as pending until it is delivered.
    EXPECT_EQ(client_.PendingCount(), 1u);

    // Returns how many results it delivered, here one and then none.
    EXPECT_EQ(client_.Pump(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->Result().ok);
    EXPECT_EQ(client_.PendingCount(), 0u);
    EXPECT_EQ(client_.Pump(), 0u);
    EXPECT_EQ(calls, 1);  // delivered once
}

TEST_F(HttpClientTest, ManyRequestsShareThePoolAndEachIsDeliveredOnce) {
    constexpr int kRequests = 24;
    // Plain ints are enough, because the callbacks run on this thread and not on the workers.
    std::vector<int> calls(kRequests, 0);
    std::vector<HttpRequestHandle> requests;
    for (int i = 0; i < kRequests; ++i) {
        // Even requests ask for i bytes, so the body size shows whether a result went to the right
        // handle. Request 0 checks an empty body.
        const std::string path = i % 2 ? "/text" : "/sized?n=" + std::to_string(i);
        requests.push_back(client_.Get({.url = server_.Url(path)},
                                       [&calls, i](const HttpResult&) { ++calls[i]; }));
    }
    ASSERT_TRUE(PumpUntil(client_, [&] { return client_.PendingCount() == 0; }));
    // One more pump, to catch a result that would be delivered twice.
    client_.Pump();
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(calls[i], 1) << i;
        EXPECT_TRUE(requests[i]->Result().ok) << i;
        if (i % 2 == 0) {
            EXPECT_EQ(requests[i]->Result().body.size(), std::size_t(i));
        }
    }
}

TEST_F(HttpClientTest, NoCallbackAfterTheOwnerIsGoneOrTheRequestIsCancelled) {
    auto owner = std::make_shared<int>(1);
    bool ownerCalled = false;
    // Three requests to the same address differ only in what happens to them before the first
    // pump: one loses its owner, one is cancelled and one is left alone for comparison.
    HttpRequestHandle owned = client_.Get({.url = server_.Url("/text")}, owner,
                                          [&](const HttpResult&) { ownerCalled = true; });
    bool cancelledCalled = false;
    HttpRequestHandle cancelled = client_.Get({.url = server_.Url("/text")},
                                              [&](const HttpResult&) { cancelledCalled = true; });
    bool keptCalled = false;
    auto keptOwner = std::make_shared<int>(2);
    HttpRequestHandle kept = client_.Get({.url = server_.Url("/text")}, keptOwner,
                                         [&](const HttpResult&) { keptCalled = true; });
    owner.reset();
    cancelled->Cancel();
    // Cancelling completes the handle at once, with no pump needed.
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_EQ(cancelled->Result().error, "cancelled");

    ASSERT_TRUE(PumpUntil(client_, [&] { return client_.PendingCount() == 0; }));
    EXPECT_FALSE(ownerCalled);
    EXPECT_FALSE(cancelledCalled);
    EXPECT_TRUE(keptCalled);
    EXPECT_TRUE(owned->IsDone());  // pollers still see the outcome
    EXPECT_TRUE(owned->Result().ok);
    EXPECT_EQ(cancelled->Result().error, "cancelled");  // a late worker result changes nothing
}

TEST_F(HttpClientTest, CancelAbandonsATransferInFlight) {
    bool called = false;
    HttpRequestHandle request = client_.Get({.url = server_.Url("/slow"), .timeoutSeconds = 0},
                                            [&](const HttpResult&) { called = true; });
    ASSERT_TRUE(PumpUntil(client_, [&] { return slowHits_ > 0; }));
    // The wait below is capped at 2.0, under the 3 seconds the server may stall, so it cannot pass
    // by letting the transfer run out.
    request->Cancel();
    // The worker gives up well before the server would answer.
    ASSERT_TRUE(PumpUntil(
        client_, [&] { return client_.PendingCount() == 0; }, 2.0));
    EXPECT_FALSE(called);
    EXPECT_EQ(request->Result().error, "cancelled");
}

TEST_F(HttpClientTest, CallbackExceptionIsLoggedAndOthersStillRun) {
    // Empties the log so that the count below covers this test alone.
    engine::Console::ClearLines();
    client_.Get({.url = server_.Url("/text")},
                [](const HttpResult&) { throw std::runtime_error("boom"); });
    bool secondCalled = false;
    client_.Get({.url = server_.Url("/bytes")}, [&](const HttpResult&) { secondCalled = true; });
    ASSERT_TRUE(PumpUntil(client_, [&] { return client_.PendingCount() == 0; }));
    EXPECT_TRUE(secondCalled);
    // The message names the address and the exception text, and must appear exactly once.
    EXPECT_EQ(engine::Console::Count(engine::LogLevel::Error,
                                     "HTTP callback for " + server_.Url("/text") + " failed: boom"),
              1u);
}

TEST_F(HttpClientTest, ShutdownAbandonsPendingRequestsAndCanRestart) {
    bool called = false;
    HttpRequestHandle slow = client_.Get({.url = server_.Url("/slow"), .timeoutSeconds = 0},
                                         [&](const HttpResult&) { called = true; });
    ASSERT_TRUE(PumpUntil(client_, [&] { return slowHits_ > 0; }));
    client_.Shutdown();  // returns once the worker let go of the stalled transfer
    EXPECT_TRUE(slow->IsDone());
    EXPECT_EQ(slow->Result().error, "shut down");
    // Unlike after Cancel, no pump is needed to bring the count to zero.
    EXPECT_EQ(client_.PendingCount(), 0u);
    // A pump after the shutdown must not bring the abandoned callback back to life.
    client_.Pump();
    EXPECT_FALSE(called);

    // No restart call is needed; the next Get puts the client back to work.
    EXPECT_TRUE(Fetch({.url = server_.Url("/text")}).ok);
}

TEST(HttpDefaultClient, ServesTheProcessThroughTheHttpFunctions) {
    // Set before the request so that it fails without using the network, which lets a single Pump
    // settle it.
    engine::Http::SetOffline(true);
    HttpRequestHandle request = engine::Http::Get({.url = "http://127.0.0.1:9/never"});
    EXPECT_EQ(engine::Http::Pump(), 1u);
    EXPECT_EQ(request->Result().error, "no network");
    // This client is shared by the whole process, so the test shuts it down itself instead of
    // leaving it to a fixture.
    engine::Http::Shutdown();
}

}  // namespace
