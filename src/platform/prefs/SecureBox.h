#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

// Encryption and authentication of the secure store's rows. Key names become keyed hashes (so the
// file does not show them); values are sealed with AES-256-GCM, bound to their key name's hash so a
// value copied onto another key fails authentication too.
class SecureBox {
public:
    static constexpr size_t kKeyBytes = 32;
    static constexpr size_t kIdBytes = 32;

    enum class KeySource { Loaded, Created, Replaced, Ephemeral };

    // The installation's key from keyPath (an owner-only file), created on first use. A key file
    // that cannot be used is moved aside and replaced; one log line says so. When no file can be
    // written the key lives only in memory (KeySource::Ephemeral).
    static SecureBox FromKeyFile(const std::string& keyPath);
    static SecureBox Ephemeral();
    explicit SecureBox(const std::array<uint8_t, kKeyBytes>& masterKey, KeySource source = KeySource::Loaded);

    KeySource Source() const { return source; }

    std::array<uint8_t, kIdBytes> LookupId(std::string_view keyName) const;
    std::vector<uint8_t> Seal(std::span<const uint8_t> id, uint8_t type, std::span<const uint8_t> payload) const;
    // False when the sealed bytes fail authentication or are malformed.
    bool Open(std::span<const uint8_t> id, std::span<const uint8_t> sealed, uint8_t& type,
              std::vector<uint8_t>& payload) const;

private:
    std::array<uint8_t, kKeyBytes> valueKey{};
    std::array<uint8_t, kKeyBytes> nameKey{};
    KeySource source;
};

}  // namespace pb
