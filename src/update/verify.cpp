/*
 * Checks a downloaded release in two ways with OpenSSL: its SHA-256 fingerprint against the
 * published one, and its Ed25519 signature against the configured public key. Both read the file
 * through Mapped. Mapped is a read-only memory map that records errno when the file cannot be
 * opened, and EINVAL when the file is not a regular file.
 */
#include "update/verify.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "utf8_text/utf8_text.h"

namespace update {

namespace {

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Md = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The file's bytes, mapped read-only; an empty file maps to nothing.
class Mapped {
public:
    explicit Mapped(const std::filesystem::path& file) {
        Fd fd{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
        struct stat st {};
        if (fd.fd < 0 || fstat(fd.fd, &st) != 0) {
            error_ = errno;
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            error_ = EINVAL;
            return;
        }
        size_ = static_cast<std::size_t>(st.st_size);
        ok_ = true;
        // An empty file counts as read but is not mapped, since mmap refuses a length of zero.
        // data() then points at an empty string, so callers never get null.
        if (size_ == 0) return;
        // The descriptor is closed when the constructor ends; the mapping stays valid without it.
        void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.fd, 0);
        if (p == MAP_FAILED) {
            error_ = errno;
            ok_ = false;
            return;
        }
        data_ = static_cast<const unsigned char*>(p);
    }
    ~Mapped() {
        if (data_) munmap(const_cast<unsigned char*>(data_), size_);
    }
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;

    bool ok() const { return ok_; }
    int error() const { return error_; }
    const unsigned char* data() const { return data_ ? data_ : reinterpret_cast<const unsigned char*>(""); }
    std::size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = false;
    int error_ = 0;
};

}  // namespace

std::optional<std::string> sha256_file(const std::filesystem::path& file, std::string* error) {
    Mapped bytes(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!bytes.ok() || EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        // A mapping failure keeps its own errno. A failed digest of readable bytes is reported as
        // EIO.
        if (error) *error = strerror(bytes.ok() ? EIO : bytes.error());
        return std::nullopt;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // Each digest byte becomes two lowercase hex digits, high half first (0xa3 gives "a3").
    // SHA-256's 32 bytes therefore give the 64 characters that fingerprints_match expects.
    for (unsigned i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string fingerprint_word(std::string_view answer) {
    std::string text = utf8_text::to_valid(answer);
    auto words = utf8_text::split_white_space(text);
    // Only the first word counts, lowercased: "ABC123  release.zip" gives "abc123". An empty or
    // blank answer gives an empty string.
    return words.empty() ? std::string() : utf8_text::to_lower(words.front());
}

bool fingerprints_match(std::string_view expected, std::string_view actual) {
    // Because both sides must have 64 characters, two empty fingerprints never match.
    return expected.size() == 64 && actual.size() == 64 && expected == actual;
}

bool signed_by_us(const std::filesystem::path& archive, std::string_view signature, std::string_view public_key_pem) {
    std::string_view text = utf8_text::trim(signature);
    // 64 bytes are 88 Base64 characters, the last two "=".
    if (text.size() != 88 || !text.ends_with("==")) return false;
    unsigned char raw[66];
    // EVP_DecodeBlock keeps a zero byte for each padding character, so 88 characters decode to 66
    // bytes; only the first 64 are the signature.
    if (EVP_DecodeBlock(raw, reinterpret_cast<const unsigned char*>(text.data()), 88) != 66) return false;

    std::unique_ptr<BIO, Freer<BIO, BIO_free_all>> bio(
        BIO_new_mem_buf(public_key_pem.data(), static_cast<int>(public_key_pem.size())));
    if (!bio) return false;
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return false;

    Mapped bytes(archive);
    Md md(EVP_MD_CTX_new());
    // Ed25519 signs the message itself, so verification uses the one-shot EVP_DigestVerify with no
    // digest named.
    return bytes.ok() && md && EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(md.get(), raw, 64, bytes.data(), bytes.size()) == 1;
}

}  // namespace update
