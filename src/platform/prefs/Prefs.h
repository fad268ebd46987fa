/*
 * Forwards static calls to the two stores of one process-wide Storage object, so callers need no
 * reference to it. Neither class holds state: a call fetches its store through P() or S(), passes
 * the arguments on and returns the store's result unchanged. The typed calls differ between the
 * two, as floats go only through Prefs and bools only through SecurePrefs.
 */
#pragma once
#include <string>
#include <string_view>

#include "platform/prefs/Storage.h"

namespace pb {

// The plain preference store of the process-wide storage.
class Prefs {
public:
    // With no default given, 0 is passed on, so a result of 0 does not by itself show that the key
    // was stored; HasKey asks that separately.
    static int GetInt(std::string_view key, int defaultValue = 0) { return P().GetInt(key, defaultValue); }
    static float GetFloat(std::string_view key, float defaultValue = 0) { return P().GetFloat(key, defaultValue); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return P().GetString(key, defaultValue);
    }
    // The bool is the store's own result; a caller that drops it gets no other report from this
    // layer.
    static bool SetInt(std::string_view key, int value) { return P().SetInt(key, value); }
    static bool SetFloat(std::string_view key, float value) { return P().SetFloat(key, value); }
    static bool SetString(std::string_view key, std::string_view value) { return P().SetString(key, value); }
    static bool HasKey(std::string_view key) { return P().HasKey(key); }
    static bool DeleteKey(std::string_view key) { return P().DeleteKey(key); }
    static bool DeleteAll() { return P().DeleteAll(); }

private:
    static PlainStore& P() { return Storage::Global().Plain(); }
};

// The secure preference store of the process-wide storage.
class SecurePrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0) { return S().GetInt(key, defaultValue); }
    static bool GetBool(std::string_view key, bool defaultValue = false) { return S().GetBool(key, defaultValue); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = "") {
        return S().GetString(key, defaultValue);
    }
    static bool SetInt(std::string_view key, int value) { return S().SetInt(key, value); }
    static bool SetBool(std::string_view key, bool value) { return S().SetBool(key, value); }
    static bool SetString(std::string_view key, std::string_view value) { return S().SetString(key, value); }
    static bool HasKey(std::string_view key) { return S().HasKey(key); }
    static bool DeleteKey(std::string_view key) { return S().DeleteKey(key); }
    // Empties both stores.
    static bool DeleteAll() { return S().DeleteAll(); }

private:
    static SecureStore& S() { return Storage::Global().Secure(); }
};

}  // namespace pb
