/*
 * Fetches one resource, over HTTP(S) through libcurl or from a local file, blocking the calling
 * thread until it is done. Both ways fill an HttpResult: early refusals return through Failure,
 * the body is gathered under the definition's byte limit, and ok is set only once everything has
 * succeeded. For HTTP, a Transfer on the stack goes to libcurl as user data; the callbacks write
 * into it during curl_easy_perform, and PerformHttp then turns its flags into the error text.
 * InitTransfers has to run first, and a URL must pass IsFileUrl before it reaches PerformFile.
 */
#include "engine/net/transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace engine::net_detail {
namespace {

constexpr std::string_view kFileScheme = "file://";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

HttpResult Failure(std::string error, long status = 0) {
    HttpResult result;
    result.status = status;
    result.error = std::move(error);
    return result;
}

std::string BodyLimitError(std::size_t maxBodyBytes) {
    return "response body larger than " + std::to_string(maxBodyBytes) + " bytes";
}

std::string SecondsText(double seconds) {
    std::string text = std::to_string(seconds);
    // Trim "0.300000" to "0.3" so messages read naturally.
    while (!text.empty() && text.back() == '0') text.pop_back();
    // The dot ends the loop above, so "100.000000" becomes "100." and then "100", keeping its own
    // zeros.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// RFC 7230 token characters: anything else in a header name could split or forge headers.
bool IsHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (std::isalnum(c)) continue;
        // strchr also finds the list's terminating null, so a null byte would pass without the
        // second test.
        if (std::strchr("!#$%&'*+-.^_`|~", c) == nullptr || c == 0) return false;
    }
    return true;
}

// A line break would end the header early, and a null would cut the line handed over by c_str().
// An empty value is accepted.
bool IsHeaderValue(std::string_view value) {
    for (unsigned char c : value) {
        if (c == '\r' || c == '\n' || c == 0) return false;
    }
    return true;
}

struct Transfer {
    HttpResult result;
    std::size_t maxBodyBytes = 0;
    // This flag and aborted let PerformHttp tell a stop made by a callback from libcurl's own
    // failures.
    bool overflowed = false;
    AbortFlags abort;
    bool aborted = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::vector<std::uint8_t>& body = transfer->result.body;
    // The body never grows past the limit, so this unsigned subtraction cannot wrap. With a limit
    // of 100 and 90 bytes held, a chunk of 10 still fits; a chunk of 11 keeps its first 10 bytes
    // and fails.
    const std::size_t room = transfer->maxBodyBytes - body.size();
    if (bytes > room) {
        body.insert(body.end(), data, data + room);
        transfer->overflowed = true;
        return 0;  // a short count makes libcurl stop with a write error
    }
    body.insert(body.end(), data, data + bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    // A null flag pointer counts as not set.
    const bool cancelled = transfer->abort.cancelled && transfer->abort.cancelled->load();
    const bool stopping = transfer->abort.stopping && transfer->abort.stopping->load();
    if (cancelled || stopping) {
        transfer->aborted = true;
        // A non-zero return makes libcurl abort the transfer.
        return 1;
    }
    return 0;
}

// Releases the handle and the header list on every return from PerformHttp. The list has to live
// until the transfer ends, because libcurl does not copy it.
struct EasyHandle {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    ~EasyHandle() {
        curl_slist_free_all(headers);
        if (curl) curl_easy_cleanup(curl);
    }
};

}  // namespace

void InitTransfers() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsFileUrl(std::string_view url) {
    return StartsWithNoCase(url, kFileScheme);
}

std::string TimeoutError(double timeoutSeconds) {
    return "timed out after " + SecondsText(timeoutSeconds) + " s";
}

HttpResult PerformHttp(const HttpRequestDef& def, AbortFlags abort, double limitSeconds) {
    if (!StartsWithNoCase(def.url, "http://") && !StartsWithNoCase(def.url, "https://")) {
        return Failure("unsupported address: \"" + def.url + "\"");
    }
    for (const auto& [name, value] : def.headers) {
        if (!IsHeaderName(name) || !IsHeaderValue(value)) {
            return Failure("invalid request header \"" + name + "\"");
        }
    }

    EasyHandle easy;
    if (!easy.curl) return Failure("could not create a transfer");
    for (const auto& [name, value] : def.headers) {
        // "Name;" is libcurl's form for a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // On failure the append returns null and leaves the old list intact, so easy.headers is
        // replaced only after the check and the destructor can still free it.
        curl_slist* grown = curl_slist_append(easy.headers, line.c_str());
        if (!grown) return Failure("out of memory building request headers");
        easy.headers = grown;
    }

    Transfer transfer;
    transfer.maxBodyBytes = def.maxBodyBytes;
    transfer.abort = abort;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* c = easy.curl;
    curl_easy_setopt(c, CURLOPT_URL, def.url.c_str());
    // Signals cannot be used for time-outs from worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed below, so they need their own limit to the same two schemes.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // Accept compressed bodies; the size limit applies to the decoded bytes.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    if (limitSeconds > 0 && std::isfinite(limitSeconds)) {
        // Rounded up because libcurl takes 0 as no time-out: 0.0004 s becomes 1 ms. The cap keeps
        // the value within a 32-bit long.
        const double ms = std::ceil(limitSeconds * 1000.0);
        const long timeoutMs = ms > 2.0e9 ? 2000000000L : static_cast<long>(ms);
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    if (easy.headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, easy.headers);

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    HttpResult& result = transfer.result;
    result.status = status;

    // The callbacks' own stops are tested before the code, because libcurl reports them as errors
    // too, with a less specific text.
    if (transfer.overflowed) {
        result.error = BodyLimitError(def.maxBodyBytes);
    } else if (transfer.aborted) {
        result.error = abort.cancelled && abort.cancelled->load() ? "cancelled" : "shut down";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        // Names the full time-out, not limitSeconds: with 10 s allowed and 3 s spent waiting, the
        // transfer stops after 7 s but the text says 10.
        result.error = TimeoutError(def.timeoutSeconds);
    } else if (code != CURLE_OK) {
        result.error = errorBuffer[0] != '\0' ? std::string(errorBuffer) : curl_easy_strerror(code);
    } else if (status >= 400) {
        // The body of an error response stays in the result.
        result.error = "HTTP " + std::to_string(status);
    } else {
        result.ok = true;
    }
    // result is a reference, so without the move this return would copy the whole body.
    return std::move(result);
}

HttpResult PerformFile(const HttpRequestDef& def) {
    std::string_view path = std::string_view(def.url).substr(kFileScheme.size());
    // The slash is matched but not removed, so "localhost/data" becomes "/data". Any other host
    // leaves a path without a leading slash and is refused below.
    if (StartsWithNoCase(path, "localhost/"))
        path.remove_prefix(std::string_view("localhost").size());
    if (path.empty() || path.front() != '/') {
        return Failure("file address is not an absolute path: \"" + def.url + "\"");
    }
    const std::string filePath(path);
    if (filePath.find('\0') != std::string::npos) return Failure("invalid file address");

    const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Failure("file not found: " + filePath);
        return Failure("cannot open " + filePath + ": " + std::strerror(errno));
    }
    struct stat info {};
    // Opening a directory read-only succeeds, so the type is checked here, on the descriptor that
    // will be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Failure("not a regular file: " + filePath);
    }

    HttpResult result;
    std::vector<std::uint8_t>& body = result.body;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before it delivered anything; it is simply tried
            // again.
            if (errno == EINTR) continue;
            // The text is taken before close, which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            result.error = "cannot read " + filePath + ": " + reason;
            return result;
        }
        if (got == 0) break;
        // Same rule as in OnBody: a file of exactly the limit succeeds, since the next read
        // returns 0 and ends the loop.
        const std::size_t room = def.maxBodyBytes - body.size();
        const auto bytes = static_cast<std::size_t>(got);
        if (bytes > room) {
            body.insert(body.end(), buffer, buffer + room);
            ::close(fd);
            result.error = BodyLimitError(def.maxBodyBytes);
            return result;
        }
        body.insert(body.end(), buffer, buffer + bytes);
    }
    ::close(fd);
    result.ok = true;
    return result;
}

}  // namespace engine::net_detail
