#pragma once
// Secrets the user keeps in the desktop keyring (Secret Service), read by service and account.
// Lookups go over D-Bus and may wait for an unlock prompt: call them off the UI thread.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// What a delete came to.
struct Removal {
    std::optional<std::string> error;  // the keyring's error text when it could not
    bool found = false;                // there was a value, and it is gone
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored value; none when there is none or the keyring fails.
    virtual std::optional<std::string> read(const std::string& service, const std::string& account) = 0;
    // Creates or replaces the value; the keyring's error text when it could not.
    virtual std::optional<std::string> write(const std::string& service, const std::string& account,
                                             const std::string& label, const std::string& value) = 0;
    // Deletes the value; none stored is no error.
    virtual Removal remove(const std::string& service, const std::string& account) = 0;
};

// The keyring over libsecret. There is no plain-file fallback.
std::shared_ptr<SecretStore> keyring();

// A store in memory, for tests.
class MemorySecretStore final : public SecretStore {
public:
    void put(const std::string& service, const std::string& account, std::string value) {
        std::lock_guard lock(mutex_);
        values_[{service, account}] = std::move(value);
    }
    std::optional<std::string> read(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        ++reads_;
        auto it = values_.find({service, account});
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> write(const std::string& service, const std::string& account, const std::string&,
                                     const std::string& value) override {
        std::lock_guard lock(mutex_);
        if (failure) return failure;
        values_[{service, account}] = value;
        return std::nullopt;
    }
    Removal remove(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        if (failure) return {failure};
        return {std::nullopt, values_.erase({service, account}) > 0};
    }
    // Set: every write and remove fails with this text.
    std::optional<std::string> failure;
    int reads() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> values_;
    int reads_ = 0;
};

}  // namespace platform
