// Prints the nearby share's two pages and the phones' microphone page built from words that hold every character a page
// must escape, for the node test that reads them back in a browser's parser (pages/built_pages_test.js): one JSON
// object with the pages, the words they were built from, and every script and sheet each mode serves ("served", by
// route).
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "assets/asset_map.h"
#include "embedded/web_assets.h"
#include "sharing/nearby/nearby_pages.h"
#include "sharing/nearby/page_files.h"
#include "sharing/phones/phones_page.h"
#include "sharing/phones/phones_server.h"

namespace {

using namespace tavro::app::sharing;

PageTexts hostile(std::string lang) {
  PageTexts texts = page_texts_clean({});
  texts.lang = std::move(lang);
  texts.title = R"(Tom & "Jerry" <b>O'Neil</b> {base})";
  texts.waiting = "{languages} </p><script>x()</script>";
  texts.pick = "Pick & 'choose'";
  texts.original = "<original>";
  texts.page_language = "{packs}";
  return texts;
}

PhoneTexts hostile_phone(std::string lang) {
  PhoneTexts texts = phone_texts_clean({});
  texts.lang = std::move(lang);
  texts.title = R"(Tom & "Jerry" <b>O'Neil</b> {base})";
  texts.sends = "Sends to {pc} & {packs} <i>now</i>";
  texts.hold = "Hold & <talk>";
  texts.page_language = "{packs}";
  return texts;
}

// mic_page: a meeting in English and Korean on a computer whose name holds markup and a placeholder.
std::string mic_page(const PhoneTexts& texts) {
  PhonesServer server;
  server.key = "0123456789abcdef0123456789abcdef";
  server.computer = "<script>x()</script> {packs} (192.168.1.20)";
  server.texts = texts;
  server.server_translation = std::make_shared<std::atomic<bool>>(false);
  server.theme = std::make_shared<tavro::app::core::Guarded<std::string>>(std::string("light"));
  server.room.replace(room_new(std::pair<std::string, std::string>{"en", "ko"}));
  return phones_page(server, false);
}

}  // namespace

int main() {
  PageTexts texts = hostile("en");
  texts.packs = {hostile("en"), hostile("ko")};
  auto server = std::make_shared<NearbyServer>();
  server->token = "0123456789abcdef0123456789abcdef";
  server->texts = texts;
  server->server_translation = std::make_shared<std::atomic<bool>>(true);
  Talk talk;
  talk.offer = {{"ko", false}, {"fr", false}, {"EN", false}, {"en", true}};
  talk.voiced = {"fr"};
  const tavro::app::settings::CaptionStyle look{"dyslexic", "wide", "yellow", "light"};

  nlohmann::ordered_json packs = nlohmann::ordered_json::array();
  for (const PageTexts& pack : texts.packs) packs.push_back(page_texts_json(pack));
  nlohmann::json served = nlohmann::json::object();
  for (const bool talk : {false, true})
    for (const char* route :
         {"tokens.css", "viewer.css", "viewer.js", "confirmation-viewer.js", "listener.css", "listener.js"})
      if (const std::optional<PageFile> file = page_file(route, talk)) served[route] = std::string(file->bytes);
  PhoneTexts phone = hostile_phone("en");
  phone.packs = {hostile_phone("en"), hostile_phone("ko")};
  phone.packs[1].hold = "누르고 말하기";
  phone.packs[1].sends = "{pc}에 보냅니다";
  nlohmann::ordered_json phone_packs = nlohmann::ordered_json::array();
  for (const PhoneTexts& pack : phone.packs) phone_packs.push_back(phone_texts_json(pack));
  for (const char* route : {"mic.js", "mic.css"})
    if (const std::optional<PageFile> file = phones_page_file(route)) served[route] = std::string(file->bytes);
  const nlohmann::json out = {
      {"mic", mic_page(phone)},
      {"mic_texts", nlohmann::json::parse(phone_texts_json(phone).dump())},
      {"mic_packs", nlohmann::json::parse(phone_packs.dump())},
      {"viewer", nearby_page(*server, look)},
      {"listener", listener_page(talk, server->token, texts, false, look)},
      {"texts", nlohmann::json::parse(page_texts_json(texts).dump())},
      {"packs", nlohmann::json::parse(packs.dump())},
      {"served", served},
      {"confirmation_packs", page_language_rows(tavro::app::assets::asset_map_lookup(tavro::embedded::web_assets()))},
  };
  std::cout << out.dump() << '\n';
  return 0;
}
