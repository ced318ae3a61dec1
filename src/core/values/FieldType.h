#pragma once

// The closed set of field types. A design file stores a type as its letter byte; the letter is
// also what messages and the command line show, so it is the enumerator's value.

#include <optional>

namespace qb {

enum class FieldType : char { Character = 'C', Numeric = 'N', Date = 'D', Time = 'T', Extended = 'E' };

// The type a stored or typed letter stands for; none for a letter that is no type.
inline std::optional<FieldType> fieldTypeOf(char letter) {
  switch (letter) {
    case 'C':
    case 'N':
    case 'D':
    case 'T':
    case 'E':
      return static_cast<FieldType>(letter);
    default:
      return std::nullopt;
  }
}

// The letter a type is stored and shown as.
constexpr char typeLetter(FieldType type) { return static_cast<char>(type); }

}  // namespace qb
