// Writes small AVI clips chunk by chunk for the reader's and the animation
// control's tests: one video stream, 8 bits with a three-colour palette
// (black, red, green) or 24 bits, uncompressed or run-length encoded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace avitest {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}
inline void Put16(Bytes& b, uint16_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}
inline Bytes Chunk(const char* id, const Bytes& body) {
  Bytes b(id, id + 4);
  Put32(b, (uint32_t)body.size());
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}
inline Bytes List(const char* type, const std::vector<Bytes>& parts) {
  Bytes body(type, type + 4);
  for (const Bytes& p : parts) body.insert(body.end(), p.begin(), p.end());
  return Chunk("LIST", body);
}

struct Spec {
  int32_t width = 4, height = 2;
  uint16_t bits = 8;
  uint32_t compression = 0;
  std::vector<Bytes> frames;
};

inline Bytes MakeAvi(const Spec& s) {
  Bytes avih;
  Put32(avih, 100000);  // 10 frames a second
  for (int i = 0; i < 13; ++i) Put32(avih, 0);
  Bytes strh{'v', 'i', 'd', 's'};
  for (int i = 0; i < 13; ++i) Put32(strh, 0);
  Bytes strf;
  Put32(strf, 40);
  Put32(strf, (uint32_t)s.width);
  Put32(strf, (uint32_t)s.height);
  Put16(strf, 1);
  Put16(strf, s.bits);
  Put32(strf, s.compression);
  for (int i = 0; i < 5; ++i) Put32(strf, i == 3 && s.bits == 8 ? 3 : 0);  // three palette entries
  if (s.bits == 8) {
    for (uint32_t rgb : {0x000000u, 0xFF0000u, 0x00FF00u}) Put32(strf, rgb);  // stored B G R 0
  }
  std::vector<Bytes> movi;
  for (const Bytes& f : s.frames) movi.push_back(Chunk(s.compression ? "00dc" : "00db", f));
  Bytes body{'A', 'V', 'I', ' '};
  for (const Bytes& p : {List("hdrl", {Chunk("avih", avih), List("strl", {Chunk("strh", strh), Chunk("strf", strf)})}),
                         List("movi", movi)})
    body.insert(body.end(), p.begin(), p.end());
  return Chunk("RIFF", body);
}

}  // namespace avitest
