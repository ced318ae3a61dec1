#pragma once

#include <cstdint>
#include <cstring>

namespace qb {

// Little-endian encoding helpers: every byte layout of every file is written and read
// through these, field by field, never by copying a struct's memory.

inline void putU8(unsigned char* p, uint8_t v) { p[0] = v; }
inline void putU16LE(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void putU32LE(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void putI16LE(unsigned char* p, int16_t v) { putU16LE(p, static_cast<uint16_t>(v)); }
inline void putI32LE(unsigned char* p, int32_t v) { putU32LE(p, static_cast<uint32_t>(v)); }

inline uint8_t getU8(const unsigned char* p) { return p[0]; }
inline uint16_t getU16LE(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t getU32LE(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int16_t getI16LE(const unsigned char* p) { return static_cast<int16_t>(getU16LE(p)); }
inline int32_t getI32LE(const unsigned char* p) { return static_cast<int32_t>(getU32LE(p)); }

}  // namespace qb
