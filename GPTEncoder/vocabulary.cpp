#include "GPTEncoder/vocabulary.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GPTEncoder/byte_alphabet.h"
#include "GPTEncoder/pre_tokenizer.h"
#include "platform/foundation/text_error.h"

namespace GPTTokenizer {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw foundation::TextError("no file " + path.string());
  std::ifstream file(path, std::ios::binary);
  if (!file) throw foundation::TextError("cannot read " + path.string());
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) throw foundation::TextError("cannot read " + path.string());
  return std::move(content).str();
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos;
}

}  // namespace

MergeTable::MergeTable(std::string_view lines, const std::function<int(std::string_view)>& tokenID) {
  // A merge makes one symbol of two: the symbols are about as many as the lines, with the bytes'.
  const auto lineCount = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
  std::unordered_map<std::string, Symbol, detail::TextHash, detail::TextEqual> symbols;
  symbols.reserve(lineCount + 256);
  tokenIDs_.reserve(lineCount + 256);
  auto symbolOf = [&](std::string_view text) {
    auto found = symbols.find(text);
    if (found == symbols.end()) {
      found = symbols.emplace(std::string(text), static_cast<Symbol>(tokenIDs_.size())).first;
      tokenIDs_.push_back(tokenID(text));
    }
    return found->second;
  };
  for (int byte = 0; byte < 256; ++byte)
    byteSymbols_[byte] = symbolOf(byteCharacter(static_cast<unsigned char>(byte)));

  // One merge per non-empty line after the header; its rank is its position among those lines. A line
  // that does not hold exactly two symbols still takes a rank but can never match a pair.
  struct Listed {
    std::uint64_t key;
    int rank;
    Symbol result;
  };
  std::vector<Listed> listed;
  listed.reserve(lineCount);
  bool isHeader = true;
  int rank = 0;
  std::string joined;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (line.empty()) continue;
    if (isHeader) {
      isHeader = false;
      continue;
    }
    std::string_view parts[2];
    std::size_t partCount = 0;
    for (std::size_t start = 0; start <= line.size();) {
      std::size_t space = line.find(' ', start);
      if (space == std::string_view::npos) space = line.size();
      const std::string_view part = line.substr(start, space - start);
      if (!isBlank(part)) {
        if (partCount < 2) parts[partCount] = part;
        ++partCount;
      }
      start = space + 1;
    }
    if (partCount == 2) {
      joined.assign(parts[0]).append(parts[1]);
      const Symbol left = symbolOf(parts[0]);
      const Symbol right = symbolOf(parts[1]);
      listed.push_back({(static_cast<std::uint64_t>(left) << 32) | right, rank, symbolOf(joined)});
    }
    ++rank;
  }

  std::size_t capacity = 16;
  while (capacity < listed.size() * 2) capacity *= 2;
  slots_.resize(capacity);
  mask_ = capacity - 1;
  shift_ = 64 - std::countr_zero(capacity);
  for (const Listed& merge : listed)
    insert(merge.key, merge.rank, merge.result);  // a repeat keeps its later rank
}

void MergeTable::insert(std::uint64_t key, int rank, Symbol result) {
  for (std::size_t slot = slotOf(key);; slot = (slot + 1) & mask_) {
    Slot& entry = slots_[slot];
    if (entry.rank == notMerged) {
      entry = {key, rank, result};
      ++count_;
      return;
    }
    if (entry.key == key) {
      entry.rank = rank;
      entry.result = result;
      return;
    }
  }
}

namespace {

// Reads the token table straight into the map as the parser meets each entry, without a JSON tree in
// between. The first complaint is kept until the whole text has parsed, so a text that is not JSON is
// reported as such; a symbol listed twice takes its last value.
class TokenTableReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit TokenTableReader(std::unordered_map<std::string, int, detail::TextHash, detail::TextEqual>& table)
      : table_(table) {}

  bool isObject() const { return isObject_ && !failed_; }
  // The symbol, first in byte order, whose last value is not a whole number in the range of int.
  const std::string* invalidSymbol() const { return invalid_.empty() ? nullptr : &*invalid_.begin(); }

  bool null() override { return value(std::nullopt); }
  bool boolean(bool) override { return value(std::nullopt); }
  bool number_integer(number_integer_t id) override {
    const bool fits = id >= std::numeric_limits<int>::min() && id <= std::numeric_limits<int>::max();
    return value(fits ? std::optional<int>(static_cast<int>(id)) : std::nullopt);
  }
  bool number_unsigned(number_unsigned_t id) override {
    const bool fits = id <= static_cast<number_unsigned_t>(std::numeric_limits<int>::max());
    return value(fits ? std::optional<int>(static_cast<int>(id)) : std::nullopt);
  }
  bool number_float(number_float_t, const string_t&) override { return value(std::nullopt); }
  bool string(string_t&) override { return value(std::nullopt); }
  bool binary(binary_t&) override { return value(std::nullopt); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) isObject_ = true;
    else if (depth_ == 1) value(std::nullopt);
    ++depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 1) value(std::nullopt);
    ++depth_;
    return true;
  }
  bool end_object() override { return --depth_, true; }
  bool end_array() override { return --depth_, true; }
  bool key(string_t& symbol) override {
    if (depth_ == 1) key_ = std::move(symbol);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    failed_ = true;
    return false;
  }

 private:
  // A value met at any depth: only those of the table's own entries count.
  bool value(std::optional<int> id) {
    if (depth_ != 1) return true;
    if (!isObject_) return true;
    if (id) {
      if (!invalid_.empty()) invalid_.erase(key_);
      table_.insert_or_assign(std::move(key_), *id);
    } else {
      table_.erase(key_);
      invalid_.insert(std::move(key_));
    }
    return true;
  }

  std::unordered_map<std::string, int, detail::TextHash, detail::TextEqual>& table_;
  std::set<std::string> invalid_;
  std::string key_;
  int depth_ = 0;
  bool isObject_ = false;
  bool failed_ = false;
};

}  // namespace

Vocabulary::Vocabulary(std::string mergeListText, std::string_view tokenTableJSON)
    : bpe_(std::move(mergeListText)) {
  if (!isValidUTF8(bpe_)) throw foundation::TextError("the merge list (vocab.bpe) is not UTF-8 text");
  // Every entry has a colon after its symbol: their count bounds the number of entries from above.
  encoder_.reserve(static_cast<std::size_t>(std::count(tokenTableJSON.begin(), tokenTableJSON.end(), ':')));
  TokenTableReader reader(encoder_);
  const bool parsed = nlohmann::json::sax_parse(tokenTableJSON, &reader, nlohmann::json::input_format_t::json,
                                                /*strict=*/true);
  if (!parsed || !reader.isObject()) {
    encoder_.clear();
    throw foundation::TextError("the token table (encoder.json) is not a JSON object");
  }
  if (const std::string* symbol = reader.invalidSymbol()) {
    throw foundation::TextError(
        "the token table (encoder.json) holds a value that is not a whole number, for \"" + *symbol + "\"");
  }
}

std::shared_ptr<const Vocabulary> Vocabulary::read(const GPTEncoderDataFiles& files) {
  std::string mergeList = readFile(files.mergeList);  // read (and reported) first
  return std::make_shared<const Vocabulary>(std::move(mergeList), readFile(files.tokenTable));
}

std::optional<int> Vocabulary::tokenID(std::string_view symbol) const {
  auto found = encoder_.find(symbol);
  if (found == encoder_.end()) return std::nullopt;
  return found->second;
}

const MergeTable& Vocabulary::mergeTable() const {
  std::call_once(mergeTableOnce_, [this] {
    mergeTable_ = std::make_unique<MergeTable>(
        bpe_, [this](std::string_view symbol) { return tokenID(symbol).value_or(-1); });
  });
  return *mergeTable_;
}

const std::string* Vocabulary::symbol(int tokenID) const {
  std::call_once(decoderOnce_, [this] {
    decoder_.reserve(encoder_.size());
    for (const auto& [symbol, id] : encoder_) decoder_.emplace(id, symbol);
  });
  auto found = decoder_.find(tokenID);
  return found == decoder_.end() ? nullptr : &found->second;
}

}  // namespace GPTTokenizer
