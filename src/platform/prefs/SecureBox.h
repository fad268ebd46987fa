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

    using Key = std::array<uint8_t, kKeyBytes>;

    // The key file: 32 bytes in an owner-only regular file (never followed through a link).
    enum class ReadResult { Ok, Missing, Unusable };
    static ReadResult ReadKeyFile(const std::string& path, Key& key, std::string& why);
    // Writes key to path so that the file appears whole or not at all. Without `replace` an
    // existing file is left alone (why = "exists"): two runs making a key at once keep one.
    static bool WriteKeyFile(const std::string& path, const Key& key, bool replace, std::string& why);
    static bool NewKey(Key& key);

    // A box with a random key that is never stored.
    static SecureBox Ephemeral();
    explicit SecureBox(const Key& masterKey);

    // Identifies the key without revealing it; kept in the database to tell a wrong key from damage.
    const std::array<uint8_t, 32>& CheckValue() const { return checkValue; }

    std::array<uint8_t, kIdBytes> LookupId(std::string_view keyName) const;
    std::vector<uint8_t> Seal(std::span<const uint8_t> id, uint8_t type,
                              std::span<const uint8_t> payload) const;
    // False when the sealed bytes fail authentication or are malformed.
    bool Open(std::span<const uint8_t> id, std::span<const uint8_t> sealed, uint8_t& type,
              std::vector<uint8_t>& payload) const;

  private:
    std::array<uint8_t, kKeyBytes> valueKey{};
    std::array<uint8_t, kKeyBytes> nameKey{};
    std::array<uint8_t, 32> checkValue{};
};

}  // namespace pb
