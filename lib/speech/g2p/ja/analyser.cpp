#include "speech/g2p/ja/analyser.h"

#include <mecab.h>

#include <string>
#include <system_error>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {

struct MorphemeAnalyser::Parts {
  std::unique_ptr<MeCab::Model> model;
  std::unique_ptr<MeCab::Tagger> tagger;  // made from the model, so declared after it: it goes first
};

namespace {

// mecab_reason: MeCab's error text without the source places it prefixes ("viterbi.cpp(50) [...] "), so
// that what is left says what went wrong ("no such file or directory: /voice/ipadic/unk.dic").
std::string mecab_reason(const char* text) {
  std::string_view reason = text == nullptr ? std::string_view() : std::string_view(text);
  const std::size_t place = reason.rfind("] ");
  if (place != std::string_view::npos) reason.remove_prefix(place + 2);
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\n')) reason.remove_suffix(1);
  return reason.empty() ? std::string("no reason given") : std::string(reason);
}

// is_piece_end: a character after which a piece may end.
bool is_piece_end(char32_t c) {
  return base::is_white_space(c) || std::u32string_view(U"。、，．！？,.!?").find(c) != std::u32string_view::npos;
}

Result<void> analyse_piece(const MorphemeAnalyser::Parts& parts, std::string_view piece,
                           std::vector<Morpheme>& morphemes) {
  const std::unique_ptr<MeCab::Lattice> lattice(parts.model->createLattice());
  if (!lattice) return fail(ErrorKind::Internal, "the text could not be analysed: no lattice");
  const std::string sentence(piece);  // the lattice keeps a pointer to it
  lattice->set_sentence(sentence.data(), sentence.size());
  if (!parts.tagger->parse(lattice.get())) {
    return fail(ErrorKind::Internal, "the text could not be analysed: " + mecab_reason(lattice->what()));
  }
  for (const MeCab::Node* node = lattice->bos_node(); node != nullptr; node = node->next) {
    if (node->stat != MECAB_NOR_NODE && node->stat != MECAB_UNK_NODE) continue;
    Morpheme morpheme;
    morpheme.surface.assign(node->surface, node->length);
    morpheme.known = node->stat == MECAB_NOR_NODE;
    if (morpheme.known && node->feature != nullptr) morpheme.fields = ipadic_fields(node->feature);
    morphemes.push_back(std::move(morpheme));
  }
  return {};
}

}  // namespace

Result<std::vector<Morpheme>> MorphemeAnalyser::analyse(std::string_view text) const {
  std::vector<Morpheme> morphemes;
  for (const std::string_view piece : analyser_pieces(text)) TAVRO_TRY(analyse_piece(*parts_, piece, morphemes));
  return morphemes;
}

Result<MorphemeAnalyser> morpheme_analyser_load(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return fail(ErrorKind::NotFound, "the dictionary folder does not exist");
  }
  // The folder's own dicrc as the resource file, so that nothing outside the folder is read; an empty user
  // dictionary, so that a dicrc naming one is overruled. Arguments, not one string: paths may hold spaces.
  std::string program = "tavro";
  std::string rc_flag = "--rcfile=" + (folder / "dicrc").string();
  std::string dic_flag = "--dicdir=" + folder.string();
  std::string user_flag = "--userdic=";
  char* arguments[] = {program.data(), rc_flag.data(), dic_flag.data(), user_flag.data()};
  auto parts = std::make_shared<MorphemeAnalyser::Parts>();
  parts->model.reset(MeCab::createModel(static_cast<int>(std::size(arguments)), arguments));
  if (!parts->model) {
    return fail(ErrorKind::InvalidInput, "the dictionary could not be loaded: " + mecab_reason(MeCab::getLastError()));
  }
  parts->tagger.reset(parts->model->createTagger());
  if (!parts->tagger) {
    return fail(ErrorKind::InvalidInput, "the dictionary could not be loaded: " + mecab_reason(MeCab::getLastError()));
  }
  return MorphemeAnalyser(std::move(parts));
}

std::vector<std::string_view> analyser_pieces(std::string_view text, std::size_t max_bytes) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    std::size_t last_fit = 0;  // the end of the last character that fits
    std::size_t last_end = 0;  // the end of the last piece end that fits
    for (std::size_t at = 0; at < text.size();) {
      const base::CodePoint cp = base::next_code_point(text, at);
      if (at + cp.size > max_bytes && last_fit > 0) break;
      at += cp.size;
      last_fit = at;
      if (is_piece_end(cp.value)) last_end = at;
    }
    const std::size_t cut = last_fit == text.size() ? last_fit : last_end > 0 ? last_end : last_fit;
    pieces.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  return pieces;
}

std::vector<std::string> ipadic_fields(std::string_view feature) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t at = 0; at < feature.size(); ++at) {
    const char c = feature[at];
    if (quoted) {
      if (c != '"') {
        fields.back().push_back(c);
      } else if (at + 1 < feature.size() && feature[at + 1] == '"') {
        fields.back().push_back('"');
        ++at;
      } else {
        quoted = false;
      }
    } else if (c == '"' && fields.back().empty()) {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

}  // namespace tavro::speech
