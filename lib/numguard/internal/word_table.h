// Constant tables of words, looked up by exact comparison. The tables are small (a few dozen words) and
// looked up for every token, so entries are bucketed by their first byte: a look-up compares a handful of
// lengths and rarely any bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro::numguard::internal {

template <class V>
class WordTable {
 public:
  WordTable(std::initializer_list<std::pair<std::string_view, V>> rows)
      : WordTable(std::vector<std::pair<std::string_view, V>>(rows)) {}

  explicit WordTable(const std::vector<std::pair<std::string_view, V>>& rows) {
    for (const auto& [word, value] : rows) entries_.push_back(Entry{word, value});
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return first_byte(a.word) < first_byte(b.word); });
    std::size_t at = 0;
    for (unsigned b = 0; b <= 256; ++b) {
      while (at < entries_.size() && first_byte(entries_[at].word) < b) ++at;
      start_[b] = static_cast<std::uint16_t>(at);
    }
  }

  // find: the value of `word`, or nullptr when the table does not hold it.
  const V* find(std::string_view word) const {
    const unsigned b = first_byte(word);
    for (std::size_t i = start_[b]; i < start_[b + 1]; ++i) {
      if (entries_[i].word == word) return &entries_[i].value;
    }
    return nullptr;
  }
  bool contains(std::string_view word) const { return find(word) != nullptr; }

 private:
  struct Entry {
    std::string_view word;
    V value;
  };
  static unsigned first_byte(std::string_view w) { return w.empty() ? 0u : static_cast<unsigned char>(w[0]); }

  std::vector<Entry> entries_;
  std::array<std::uint16_t, 258> start_{};
};

// WordSet: a table of words without values.
class WordSet {
 public:
  WordSet(std::initializer_list<std::string_view> words) : table_(rows(words)) {}
  bool contains(std::string_view word) const { return table_.contains(word); }

 private:
  static WordTable<bool> rows(std::initializer_list<std::string_view> words) {
    std::vector<std::pair<std::string_view, bool>> list;
    for (std::string_view w : words) list.emplace_back(w, true);
    return WordTable<bool>(list);
  }
  WordTable<bool> table_;
};

}  // namespace tavro::numguard::internal
