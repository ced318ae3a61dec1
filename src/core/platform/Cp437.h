#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qb {

// Stored text is single-byte text in code page 437. These are the only conversions between
// that and Unicode; the engine itself never converts. Bytes 0-127 map to the same code points.

// The Unicode code point shown for a stored byte.
char32_t cp437ToUnicode(unsigned char byte);

// The stored byte for a code point, or nothing when code page 437 has no such character.
std::optional<unsigned char> unicodeToCp437(char32_t codePoint);

// Stored bytes to UTF-8.
std::string cp437ToUtf8(std::string_view bytes);

// UTF-8 to stored bytes. Fails (nothing) on malformed UTF-8 or on a character that has no
// byte in code page 437.
std::optional<std::string> utf8ToCp437(std::string_view utf8);

}  // namespace qb
