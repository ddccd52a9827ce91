/*
 * Implements SecretStore over libsecret's synchronous calls, each naming an item by the service
 * and account attributes of one fixed schema. keyring() hands out a single shared Keyring, created
 * on its first call. Each GError is freed on every path, and write and remove turn it into its
 * message text through taken.
 */
#include "platform/secret_store.h"

#include <libsecret/secret.h>

namespace platform {

namespace {

// The same attribute names the store has always used, so a key saved once is found again.
const SecretSchema* schema() {
    // Built once on first use; the pointer stays valid for the program's whole life.
    static const SecretSchema s = [] {
        SecretSchema schema{};
        schema.name = "org.quillmesh.Secret";
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return schema;
    }();
    return &s;
}

class Keyring final : public SecretStore {
public:
    std::optional<std::string> read(const std::string& service, const std::string& account) override {
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                                   account.c_str(), nullptr);
        // An error counts as no value, so a failed lookup reads the same as a missing one.
        if (error) {
            g_error_free(error);
            if (value) secret_password_free(value);
            return std::nullopt;
        }
        if (!value) return std::nullopt;
        std::string out(value);
        secret_password_free(value);
        return out;
    }

    std::optional<std::string> write(const std::string& service, const std::string& account, const std::string& label,
                                     const std::string& value) override {
        GError* error = nullptr;
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error,
                                   "service", service.c_str(), "account", account.c_str(), nullptr);
        return taken(error);
    }

    Removal remove(const std::string& service, const std::string& account) override {
        GError* error = nullptr;
        // libsecret returns whether any item was deleted.
        const bool found = secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account",
                                                      account.c_str(), nullptr);
        // On error, found stays false.
        if (error) return {taken(error)};
        return {std::nullopt, found};
    }

private:
    static std::optional<std::string> taken(GError* error) {
        if (!error) return std::nullopt;
        // Falls back to a fixed text when the error carries no message.
        std::string text = error->message ? error->message : "the keyring failed";
        g_error_free(error);
        return text;
    }
};

}  // namespace

std::shared_ptr<SecretStore> keyring() {
    // Every caller shares one Keyring; a static local is initialized only once, even across
    // threads.
    static auto store = std::make_shared<Keyring>();
    return store;
}

}  // namespace platform
