#pragma once
// A small HTTPS server on 127.0.0.1 for tests: a certificate made when it starts (trust it
// through ca_file()), GET requests answered from a table of paths, 404 for anything else.
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackHttps {
public:
    // Keeps its key and certificate in `folder`.
    explicit LoopbackHttps(const std::filesystem::path& folder);
    ~LoopbackHttps();
    LoopbackHttps(const LoopbackHttps&) = delete;
    LoopbackHttps& operator=(const LoopbackHttps&) = delete;

    std::string origin() const;  // "https://127.0.0.1:<port>/"
    const std::filesystem::path& ca_file() const { return cert_; }

    void serve(const std::string& path, std::string body);  // path with its leading "/"
    void remove(const std::string& path);

private:
    void loop();
    void answer(int fd);

    std::filesystem::path cert_, key_;
    int listener_ = -1;
    int port_ = 0;
    void* ctx_ = nullptr;  // SSL_CTX
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::thread thread_;
};

}  // namespace testing_support
