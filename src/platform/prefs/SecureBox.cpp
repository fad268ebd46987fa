#include "platform/prefs/SecureBox.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/engine/Log.h"

namespace pb {
namespace {

constexpr uint8_t kFormat = 1;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr char kAadLabel[] = "pbs1";

std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data) {
    std::array<uint8_t, 32> out{};
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), data.data(), data.size(), out.data(), &len);
    return out;
}

std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string Errno() { return std::strerror(errno); }

std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

void FsyncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

enum class ReadResult { Ok, Missing, Unusable };

ReadResult ReadKey(const std::string& path, std::array<uint8_t, SecureBox::kKeyBytes>& key, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = "cannot be opened (" + Errno() + ")";
        return ReadResult::Unusable;
    }
    struct stat st{};
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        result = ReadResult::Unusable;
    } else if (st.st_size != off_t(key.size())) {
        why = "has " + std::to_string(st.st_size) + " bytes instead of " + std::to_string(key.size());
        result = ReadResult::Unusable;
    } else if (::read(fd, key.data(), key.size()) != ssize_t(key.size())) {
        why = "cannot be read (" + Errno() + ")";
        result = ReadResult::Unusable;
    } else if (st.st_mode & 077) {
        // Someone widened the permissions; the key must stay the owner's.
        if (::fchmod(fd, 0600) == 0)
            Log::Warning("prefs: secure key file was readable by others; restricted it to the owner");
    }
    ::close(fd);
    return result;
}

// Writes a new key so that the file appears whole or not at all: a private temporary, then link().
bool CreateKey(const std::string& path, std::array<uint8_t, SecureBox::kKeyBytes>& key, std::string& why) {
    if (RAND_bytes(key.data(), int(key.size())) != 1) {
        why = "no random bytes";
        return false;
    }
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot create " + tmp + " (" + Errno() + ")";
        return false;
    }
    bool ok = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        why = "cannot write " + tmp + " (" + Errno() + ")";
        ::unlink(tmp.c_str());
        return false;
    }
    int rc = ::link(tmp.c_str(), path.c_str());
    int linkErr = errno;
    ::unlink(tmp.c_str());
    if (rc != 0) {
        errno = linkErr;
        why = linkErr == EEXIST ? "exists" : "cannot link " + path + " (" + Errno() + ")";
        return false;
    }
    FsyncDir(DirOf(path));
    return true;
}

}  // namespace

SecureBox::SecureBox(const std::array<uint8_t, kKeyBytes>& masterKey, KeySource source) : source(source) {
    valueKey = HmacSha256(masterKey, Bytes("printbook secure prefs: values"));
    nameKey = HmacSha256(masterKey, Bytes("printbook secure prefs: key names"));
}

SecureBox SecureBox::Ephemeral() {
    std::array<uint8_t, kKeyBytes> key{};
    RAND_bytes(key.data(), int(key.size()));
    return SecureBox(key, KeySource::Ephemeral);
}

SecureBox SecureBox::FromKeyFile(const std::string& keyPath) {
    std::array<uint8_t, kKeyBytes> key{};
    std::string why;
    ReadResult read = ReadKey(keyPath, key, why);
    if (read == ReadResult::Ok) return SecureBox(key, KeySource::Loaded);

    KeySource source = KeySource::Created;
    if (read == ReadResult::Unusable) {
        std::string aside = keyPath + ".unusable-" + std::to_string(std::time(nullptr));
        if (::rename(keyPath.c_str(), aside.c_str()) != 0) {
            Log::Error("prefs: secure key file " + why + " and cannot be moved aside (" + Errno() +
                       "); secure values of this run will not be kept");
            return Ephemeral();
        }
        Log::Error("prefs: secure key file " + why + "; moved it to " + aside +
                   " and made a new key: earlier secure values can no longer be read");
        source = KeySource::Replaced;
    }
    if (CreateKey(keyPath, key, why)) return SecureBox(key, source);
    if (why == "exists" && ReadKey(keyPath, key, why) == ReadResult::Ok)  // another process made it first
        return SecureBox(key, KeySource::Loaded);
    Log::Error("prefs: cannot create the secure key file: " + why + "; secure values of this run will not be kept");
    return Ephemeral();
}

std::array<uint8_t, SecureBox::kIdBytes> SecureBox::LookupId(std::string_view keyName) const {
    return HmacSha256(nameKey, Bytes(keyName));
}

std::vector<uint8_t> SecureBox::Seal(std::span<const uint8_t> id, uint8_t type,
                                     std::span<const uint8_t> payload) const {
    std::vector<uint8_t> out(1 + kNonceBytes + 1 + payload.size() + kTagBytes);
    out[0] = kFormat;
    uint8_t* nonce = &out[1];
    uint8_t* cipher = nonce + kNonceBytes;
    uint8_t* tag = cipher + 1 + payload.size();
    if (RAND_bytes(nonce, int(kNonceBytes)) != 1) return {};

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    uint8_t tail[16];  // GCM's final step writes nothing; the tag is fetched after it
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, valueKey.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, out.data(), 1) == 1 &&  // format byte
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(kAadLabel), 4) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, id.data(), int(id.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), cipher, &len, &type, 1) == 1 &&
              (payload.empty() ||
               EVP_EncryptUpdate(ctx.get(), cipher + 1, &len, payload.data(), int(payload.size())) == 1) &&
              EVP_EncryptFinal_ex(ctx.get(), tail, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagBytes), tag) == 1;
    if (!ok) return {};
    return out;
}

bool SecureBox::Open(std::span<const uint8_t> id, std::span<const uint8_t> sealed, uint8_t& type,
                     std::vector<uint8_t>& payload) const {
    payload.clear();
    if (sealed.size() < 1 + kNonceBytes + 1 + kTagBytes || sealed[0] != kFormat) return false;
    const uint8_t* nonce = &sealed[1];
    const uint8_t* cipher = nonce + kNonceBytes;
    size_t cipherLen = sealed.size() - 1 - kNonceBytes - kTagBytes;
    std::array<uint8_t, kTagBytes> tag{};
    std::memcpy(tag.data(), cipher + cipherLen, kTagBytes);

    std::vector<uint8_t> plain(cipherLen);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    uint8_t tail[16];
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, valueKey.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, sealed.data(), 1) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(kAadLabel), 4) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, id.data(), int(id.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), plain.data(), &len, cipher, int(cipherLen)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagBytes), tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), tail, &len) == 1;
    if (!ok) return false;
    type = plain[0];
    payload.assign(plain.begin() + 1, plain.end());
    return true;
}

}  // namespace pb
