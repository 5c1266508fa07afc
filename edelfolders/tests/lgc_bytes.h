// Archives of the previous version written byte by byte, as its program
// wrote them: tags, class records, length prefixes and the fields of each
// class in stream order.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class LgcBytes {
 public:
  std::string bytes;

  void Word(uint16_t w) { bytes.append(reinterpret_cast<const char*>(&w), 2); }
  void Dword(uint32_t d) { bytes.append(reinterpret_cast<const char*>(&d), 4); }
  void Byte(uint8_t b) { bytes.push_back(static_cast<char>(b)); }
  void Raw(const std::string& s) { bytes += s; }

  // A string with the shortest length prefix.
  void Str(const std::string& s) {
    if (s.size() < 255) {
      Byte(static_cast<uint8_t>(s.size()));
    } else if (s.size() < 0xFFFE) {
      Byte(0xFF);
      Word(static_cast<uint16_t>(s.size()));
    } else {
      Byte(0xFF);
      Word(0xFFFF);
      Dword(static_cast<uint32_t>(s.size()));
    }
    Raw(s);
  }
  // A UTF-16 string (the form a wide build wrote).
  void WideStr(const std::u16string& s) {
    Byte(0xFF);
    Word(0xFFFE);
    Byte(static_cast<uint8_t>(s.size()));
    bytes.append(reinterpret_cast<const char*>(s.data()), s.size() * 2);
  }

  // The tag of a new object of a class: a class record the first time, the
  // class's index afterwards (big form from 0x7FFF on). Returns the object's
  // index.
  uint32_t New(const char* cls) {
    auto it = classes_.find(cls);
    if (it == classes_.end()) {
      Word(0xFFFF);
      Word(std::strcmp(cls, "CObArray") == 0 ? 0 : 1);
      Word(static_cast<uint16_t>(std::strlen(cls)));
      Raw(cls);
      classes_[cls] = next_++;
    } else if (it->second < 0x7FFF) {
      Word(static_cast<uint16_t>(0x8000 | it->second));
    } else {
      Word(0x7FFF);
      Dword(0x80000000u | it->second);
    }
    return next_++;
  }
  void Null() { Word(0); }
  void Ref(uint32_t index) {
    if (index < 0x7FFF) {
      Word(static_cast<uint16_t>(index));
    } else {
      Word(0x7FFF);
      Dword(index);
    }
  }
  void Count(uint32_t n) {
    if (n < 0xFFFF) {
      Word(static_cast<uint16_t>(n));
    } else {
      Word(0xFFFF);
      Dword(n);
    }
  }
  void Element(const std::string& name, const std::string& text = "", int32_t rank = 0) {
    New("CElement");
    Str(name);
    Str(text);
    Dword(static_cast<uint32_t>(rank));
  }
  void Item(const std::string& name) { Element(name, "", 2); }
  void Array(uint32_t n) {
    New("CObArray");
    Count(n);
  }
  // A record of one class made of its item and elements (name, text).
  uint32_t Record(const char* cls, const std::string& item,
                  const std::vector<std::pair<std::string, std::string>>& fields) {
    uint32_t index = New(cls);
    Item(item);
    for (const auto& f : fields) Element(f.first, f.second);
    return index;
  }
  // An object whose fields are all null.
  void Empty(const char* cls, int nFields) {
    New(cls);
    for (int i = 0; i < nFields; ++i) Null();
  }
  uint32_t NextIndex() const { return next_; }

 private:
  std::map<std::string, uint32_t> classes_;
  uint32_t next_ = 1;
};
