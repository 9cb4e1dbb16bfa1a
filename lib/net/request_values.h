// What the sharing servers read from a request: a query's parameters, the numbers in them and a header by
// name. Nothing is decoded: a value is the bytes the page sent ("%41" stays "%41", "+" stays "+").
//
//   std::optional<std::string_view> rev = query_param("v=ab12&rev=12", "rev");   // "12"
//   std::optional<std::uint64_t> shown = rev ? parse_unsigned(*rev) : std::nullopt;
//   std::optional<std::string_view> host = header_value(headers, "Host");        // any letter case
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tavro::net {

// query_param: the raw value of the first parameter named exactly `name` in `query` (the text after "?"),
// possibly empty; pieces between "&" without "=" are skipped. None when no piece names it.
std::optional<std::string_view> query_param(std::string_view query, std::string_view name);

// parse_unsigned: a non-empty run of the digits 0 to 9, after at most one "+", that fits in 64 bits; none for
// anything else ("-5", "", "12a", "++1", one past 2^64 - 1).
std::optional<std::uint64_t> parse_unsigned(std::string_view text);

// HeaderList: a request's headers as they came, name and value.
using HeaderList = std::span<const std::pair<std::string, std::string>>;

// header_value: the value of the first header whose name equals `name` without regard to ASCII case.
std::optional<std::string_view> header_value(HeaderList headers, std::string_view name);

}  // namespace tavro::net
