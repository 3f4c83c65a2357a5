#include "sim/shapes.h"

#include <mutex>
#include <random>

namespace sim {
namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const char kHex[] = "0123456789abcdef";

uint64_t Draw() {
  static std::mutex m;
  static std::mt19937_64 rng{std::random_device{}()};
  std::lock_guard<std::mutex> lock(m);
  return rng();
}

std::string Drawn(const char *alphabet, size_t alphabetSize, size_t length) {
  std::string s;
  // The alphabets have 64 or 16 characters, both divisors of 2^64, so the remainder favours none
  // of them.
  for (size_t i = 0; i < length; ++i) s += alphabet[Draw() % alphabetSize];
  return s;
}

std::string Base64(size_t length) { return Drawn(kBase64, 64, length); }

// Puts `c` at a drawn position of `s` unless `s` holds it already.
void Ensure(std::string &s, char c, size_t avoid = std::string::npos) {
  if (s.find(c) != std::string::npos) return;
  size_t at = Draw() % s.size();
  // Keeps the second character from overwriting the first: if "+" sits at 15 of 16 and 15 is drawn
  // again, "/" goes to 0. `s` must not be empty.
  if (at == avoid) at = (at + 1) % s.size();
  s[at] = c;
}

}  // namespace

std::string NewUuid() {
  static std::mutex m;
  static unsigned count = 0;
  bool special = false;
  {
    std::lock_guard<std::mutex> lock(m);
    // The count before the increment decides: calls 1, 3 and 5 see 0, 2 and 4 and are special.
    special = count++ % 2 == 0;
  }
  std::string body = Base64(10);
  if (special && body.find_first_of("+/") == std::string::npos) body[Draw() % body.size()] = Draw() % 2 ? '+' : '/';
  return body + "==";
}

std::string NewSid() {
  std::string s = Base64(16);
  Ensure(s, '+');
  Ensure(s, '/', s.find('+'));
  return s;
}

std::string NewUvid() { return Drawn(kHex, 16, 64); }

std::string NewAuthTicket() {
  std::string s = Base64(126);
  Ensure(s, '+');
  Ensure(s, '/', s.find('+'));
  return s + "==";
}

std::string NewTicket() { return "A" + Drawn(kBase64Url, 64, 23) + "@qrticket_0"; }

std::string NewDataTicket() {
  std::string s = Base64(24);
  Ensure(s, '+');
  Ensure(s, '/', s.find('+'));
  return s;
}

std::string NewSkey() { return "@crypt_" + Drawn(kHex, 16, 8) + "_" + Drawn(kHex, 16, 32); }

std::string NewPassTicket() { return Base64(64); }

std::string HexUserName(uint64_t seed, size_t digits) {
  std::string s = "@";
  for (size_t i = 0; i < digits; ++i) {
    // splitmix64 steps: each digit from a fresh, well-mixed word.
    uint64_t x = seed + 0x9e3779b97f4a7c15ULL * (i + 1);
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    s += kHex[(x ^ (x >> 31)) & 0xF];
  }
  return s;
}

}  // namespace sim
