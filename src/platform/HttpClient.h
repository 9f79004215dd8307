#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When set, the request's body is this file in place of `body`, read as it goes out so that a
    // large upload is never held in memory. Its size is taken when the file is opened, as the
    // transfer starts; a file that cannot be opened fails the transfer.
    std::filesystem::path bodyFile;
    // When set, a 2xx answer's body goes to disk as it arrives instead of into
    // `HttpResponse::body`: into a temporary file beside this one, which takes this name (and
    // replaces what had it) once the whole answer is in. A failed, cut, too large or timed-out
    // transfer removes the temporary and leaves the name as it was. Other answers' bodies stay
    // in memory.
    std::filesystem::path responseFile;
    // Called on the thread that runs the transfer (the caller's with `perform`, the client's
    // worker with `start`) as a 2xx answer's body arrives: the bytes so far and the announced
    // length (0 when none was announced). What it captures must outlive the transfer (with
    // `perform`, only the call).
    std::function<void(std::uint64_t received, std::uint64_t total)> progress;
    // The whole transfer's limit; 0 or less: none (an upload of any size may take its time).
    double timeoutSeconds = 60;
    // Ends the transfer when nothing has moved for this long (whole seconds, at least 1); 0: no
    // such limit. Connecting counts as well.
    double idleSeconds = 0;
    // Whether a 3xx answer is followed (up to 5 hops, http and https only). When not, the 3xx
    // itself is the answer.
    bool followRedirects = true;
    // A PEM file of the certificates the server's must chain to, in place of the system's; empty:
    // the system's. Verification is never switched off.
    std::string caFile;
    // A response body larger than this ends the transfer as failed, so a hostile or broken
    // server cannot make us allocate without bound.
    std::size_t maxResponseBytes = 64u << 20;
};

struct HttpResponse {
    long status = 0; // 0 when no HTTP answer arrived (network error, time-out)
    std::string body;
    std::string error; // the transport error when there is one
};

// HTTP(S) requests over libcurl. Transfers started without waiting run on one worker thread of
// the client (one multi handle), so a stalled server holds up neither the caller nor other
// transfers; a waiting caller's transfer runs on its own thread.
class HttpClient {
public:
    using Completion = std::function<void(HttpResponse)>;

    static HttpClient &shared();

    HttpClient();
    ~HttpClient(); // ends open transfers; their completions run with status 0
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Starts the request and returns at once. `completion` (may be empty) runs exactly once, on
    // the worker thread: callers hop to their own queue from there.
    void start(HttpRequest request, Completion completion);

    // Starts the request and returns at once; `completion` runs exactly once, on the main thread.
    void startOnMain(HttpRequest request, Completion completion);

    // Runs the request on the calling thread and returns its answer, waiting for at most
    // `waitSeconds`: a transfer still going then ends, and a status-0 response with the error
    // "wait ended" is returned. Nothing of the request runs after this returns. Safe from any
    // thread, several at once.
    HttpResponse perform(HttpRequest request, double waitSeconds);

private:
    struct Worker;
    // Made by the first `start`, once libcurl is known to open: the client itself is made by
    // whoever asks for it first, before any check of the library.
    std::once_flag workerMade_;
    std::unique_ptr<Worker> worker_;
};

} // namespace pictavo
