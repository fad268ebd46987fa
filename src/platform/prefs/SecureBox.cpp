/*
 * Seals and opens values with AES-256-GCM, hashes key names, and reads and writes the file that
 * holds the master key. The constructor derives three separate values from the master key by HMAC:
 * one encrypts in Seal and Open, one keys LookupId, and one is the check value. A caller gets an
 * id from LookupId and must pass the same id to Seal and later to Open, because it is
 * authenticated with the value. The derived keys do not change in Seal or Open, which each build
 * their own cipher context.
 */
#include "platform/prefs/SecureBox.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/engine/Log.h"

namespace pb {
namespace {

constexpr uint8_t kFormat = 1;
// 12 bytes is OpenSSL's default GCM nonce length, which is why Seal and Open never set one;
// another size would need that extra call in both.
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// The array has 5 bytes with its terminator; Seal and Open both authenticate only the first 4.
constexpr char kAadLabel[] = "pbs1";

std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data) {
    std::array<uint8_t, 32> out{};
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), data.data(), data.size(), out.data(), &len);
    return out;
}

// The span points into s without copying, so the text must outlive its use.
std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Reads errno at the time of the call, so it must run before another call can change it.
std::string Errno() {
    return std::strerror(errno);
}

std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A new or renamed entry survives a power loss only once its directory is synced. Failure is
// ignored, since the file already has its name by then.
void FsyncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

// The label texts keep the three results apart although they share one key. Changing a label
// changes its result, so rows stored under the old one could no longer be found or opened.
SecureBox::SecureBox(const Key& masterKey) {
    valueKey = HmacSha256(masterKey, Bytes("printbook secure prefs: values"));
    nameKey = HmacSha256(masterKey, Bytes("printbook secure prefs: key names"));
    checkValue = HmacSha256(masterKey, Bytes("printbook secure prefs: key check"));
}

SecureBox SecureBox::Ephemeral() {
    Key key{};
    NewKey(key);
    return SecureBox(key);
}

bool SecureBox::NewKey(Key& key) {
    return RAND_bytes(key.data(), int(key.size())) == 1;
}

// Fills why only for Unusable; key holds a usable value only after Ok. O_NONBLOCK keeps the open
// from hanging on a FIFO before the file type is checked, and the checks use the descriptor, so
// they concern the very file that is read.
SecureBox::ReadResult SecureBox::ReadKeyFile(const std::string& path, Key& key, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = errno == ELOOP ? "is a symbolic link" : "cannot be opened (" + Errno() + ")";
        return ReadResult::Unusable;
    }
    struct stat st {};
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

bool SecureBox::WriteKeyFile(const std::string& path, const Key& key, bool replace, std::string& why) {
    // The temporary sits beside path because neither rename nor link works across file systems. A
    // leftover under the same process id is removed first, or O_EXCL would fail.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot create " + tmp + " (" + Errno() + ")";
        return false;
    }
    // The bytes must be complete and synced before the file gets its final name, or a crash could
    // leave that name on a partial key.
    bool ok = ::write(fd, key.data(), key.size()) == ssize_t(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        why = "cannot write " + tmp + " (" + Errno() + ")";
        ::unlink(tmp.c_str());
        return false;
    }
    // rename replaces an existing file in one step, while link fails with EEXIST and leaves it
    // untouched.
    int rc = replace ? ::rename(tmp.c_str(), path.c_str()) : ::link(tmp.c_str(), path.c_str());
    // Saved because the unlink below may overwrite errno.
    int err = errno;
    // After link the file has two names, so the temporary one goes either way; after a successful
    // rename it is already gone.
    if (!replace || rc != 0) ::unlink(tmp.c_str());
    if (rc != 0) {
        errno = err;
        why = err == EEXIST ? "exists" : "cannot name " + path + " (" + Errno() + ")";
        return false;
    }
    FsyncDir(DirOf(path));
    return true;
}

// Uses no random input, so the same name gives the same id each time and its row can be found
// again.
std::array<uint8_t, SecureBox::kIdBytes> SecureBox::LookupId(std::string_view keyName) const {
    return HmacSha256(nameKey, Bytes(keyName));
}

// Lays out format byte, nonce, ciphertext of type and payload, then tag: a 4-byte payload gives 1
// + 12 + 5 + 16 = 34 bytes. An empty result means failure, as even an empty payload seals to 30
// bytes.
std::vector<uint8_t> SecureBox::Seal(std::span<const uint8_t> id, uint8_t type,
                                     std::span<const uint8_t> payload) const {
    std::vector<uint8_t> out(1 + kNonceBytes + 1 + payload.size() + kTagBytes);
    out[0] = kFormat;
    uint8_t* nonce = &out[1];
    uint8_t* cipher = nonce + kNonceBytes;
    uint8_t* tag = cipher + 1 + payload.size();
    // Each seal needs a fresh nonce, since GCM loses its protection when one repeats under the
    // same key.
    if (RAND_bytes(nonce, int(kNonceBytes)) != 1) return {};

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    int len = 0;
    uint8_t tail[16];  // GCM's final step writes nothing; the tag is fetched after it
    // Updates with a null output authenticate without encrypting. Their order (format, label, id)
    // must match Open. An empty payload skips its update because its pointer may be null.
    bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, valueKey.data(), nonce) == 1 &&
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
    // The minimum of 30 bytes leaves at least one ciphertext byte, so plain[0] below exists.
    if (sealed.size() < 1 + kNonceBytes + 1 + kTagBytes || sealed[0] != kFormat) return false;
    const uint8_t* nonce = &sealed[1];
    const uint8_t* cipher = nonce + kNonceBytes;
    size_t cipherLen = sealed.size() - 1 - kNonceBytes - kTagBytes;
    std::array<uint8_t, kTagBytes> tag{};
    std::memcpy(tag.data(), cipher + cipherLen, kTagBytes);

    std::vector<uint8_t> plain(cipherLen);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    int len = 0;
    uint8_t tail[16];
    // The tag is compared only in the final step, so it must be set before that, and plain must
    // not be handed out until that step succeeds.
    bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, valueKey.data(), nonce) == 1 &&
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
