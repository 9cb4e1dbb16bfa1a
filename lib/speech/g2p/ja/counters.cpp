#include "speech/g2p/ja/counters.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tavro::speech {
namespace {

struct Ending {
  std::string_view from;
  std::string_view to;
};

// with_ending: `reading` with the first of `endings` that it ends with replaced; unchanged when none does.
std::string with_ending(std::string_view reading, std::initializer_list<Ending> endings) {
  for (const Ending& ending : endings) {
    if (reading.ends_with(ending.from)) {
      return std::string(reading.substr(0, reading.size() - ending.from.size())).append(ending.to);
    }
  }
  return std::string(reading);
}

bool is_one_of(std::string_view surface, std::initializer_list<std::string_view> surfaces) {
  return std::ranges::find(surfaces, surface) != surfaces.end();
}

}  // namespace

std::optional<std::string_view> counter_table_reading(std::string_view surface) {
  const auto found = std::ranges::find(kCounterTable, surface, &CounterWord::surface);
  if (found == kCounterTable.end()) return std::nullopt;
  return found->reading;
}

std::optional<std::string> sokuon_form(std::string_view reading, bool clip_roku_hyaku) {
  const auto replaced = [&](std::string_view from, std::string_view to) -> std::optional<std::string> {
    if (!reading.ends_with(from)) return std::nullopt;
    return std::string(reading.substr(0, reading.size() - from.size())).append(to);
  };
  if (auto form = replaced("いち", "いっ")) return form;
  if (auto form = replaced("はち", "はっ")) return form;
  if (auto form = replaced("じゅー", "じゅっ")) return form;
  if (!clip_roku_hyaku) return std::nullopt;
  if (auto form = replaced("ろく", "ろっ")) return form;
  return replaced("ひゃく", "ひゃっ");
}

std::optional<CounterPair> counter_adjust(std::string_view digits, std::string_view reading, std::string_view surface) {
  if (surface == "人") {
    if (digits == "1") return CounterPair{"", "ひとり"};
    if (digits == "2") return CounterPair{"", "ふたり"};
    return CounterPair{with_ending(reading, {{"よん", "よ"}, {"なな", "しち"}}), "にん"};
  }
  if (surface == "時" || surface == "時間") {
    return CounterPair{with_ending(reading, {{"よん", "よ"}, {"なな", "しち"}, {"きゅー", "く"}}),
                       surface == "時" ? "じ" : "じかん"};
  }
  if (surface == "月") {
    return CounterPair{with_ending(reading, {{"よん", "し"}, {"なな", "しち"}, {"きゅー", "く"}}), "がつ"};
  }
  if (surface == "年" || surface == "年間") {
    return CounterPair{with_ending(reading, {{"よん", "よ"}}), surface == "年" ? "ねん" : "ねんかん"};
  }
  if (surface == "分" || surface == "分間") {
    std::optional<std::string> form = sokuon_form(reading, true);
    const bool voiced = form.has_value() || reading.ends_with("ん");
    std::string counter = voiced ? "ぷ" : "ふ";
    counter += surface == "分" ? "ん" : "んかん";
    return CounterPair{form ? std::move(*form) : std::string(reading), std::move(counter)};
  }
  if (is_one_of(surface, {"回", "個", "件"})) {
    std::optional<std::string> form = sokuon_form(reading, true);
    return CounterPair{form ? std::move(*form) : std::string(reading), std::string(*counter_table_reading(surface))};
  }
  if (surface == "階") {
    std::optional<std::string> form = sokuon_form(reading, true);
    const bool voiced = !form.has_value() && reading.ends_with("さん");
    return CounterPair{form ? std::move(*form) : std::string(reading), voiced ? "がい" : "かい"};
  }
  if (is_one_of(surface, {"歳", "週", "点", "週間"})) {
    std::optional<std::string> form = sokuon_form(reading, false);
    return CounterPair{form ? std::move(*form) : std::string(reading), std::string(*counter_table_reading(surface))};
  }
  if (const std::optional<std::string_view> counter = counter_table_reading(surface)) {
    return CounterPair{std::string(reading), std::string(*counter)};
  }
  return std::nullopt;
}

}  // namespace tavro::speech
