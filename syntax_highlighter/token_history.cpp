/*
 * Stores each walk's tokens as offsets into the shared code, plus a number into a side list for
 * tokens whose canonical key differs from their text. Counting queries build an index on demand:
 * key numbers, sorted positions per key and first occurrences. Only the owning thread builds or
 * reads that index; other threads scan the tokens instead. A history can be rebuilt from a prefix
 * of another, with deep copies of its fold memos. An ending history hands its token table's memory
 * to the next one made on the same thread. TokenList equality and TokenCounts pass their queries
 * to the history.
 */
#include "syntax_highlighter/token_history.h"

#include <algorithm>
#include <atomic>

#include "syntax_highlighter/unicode_text.h"

namespace Glint {
namespace detail {

namespace {
// The largest token table kept for reuse (of about 1.5 MB).
constexpr std::size_t largestSpareTokenCount = 1 << 16;
}  // namespace

// Returns null once Spare's destructor has run at thread teardown, so neither constructor nor
// destructor then touches a destroyed vector.
std::vector<TokenHistory::Token>* TokenHistory::spareTokens() {
  // The flag needs no destruction, so it can still be read after the spare table has ended.
  thread_local bool isGone = false;
  struct Spare {
    ~Spare() { isGone = true; }
    std::vector<Token> tokens;
  };
  thread_local Spare spare;
  return isGone ? nullptr : &spare.tokens;
}

TokenHistory::TokenHistory(std::shared_ptr<const std::string> code) : code_(std::move(code)) {
  // Taking the spare leaves the thread's slot moved-from; clear() then empties whatever came along
  // while keeping its capacity, so the history always starts with no tokens.
  if (std::vector<Token>* spare = spareTokens()) tokens_ = std::move(*spare);
  tokens_.clear();
}

TokenHistory::TokenHistory(std::shared_ptr<const std::string> code, const TokenHistory& history,
                           std::size_t tokenCount, const RememberedFolds& folds)
    : TokenHistory(std::move(code)) {
  // tokenCount must not exceed history's size; the tokens are copied, so later appends to either
  // history leave the other unchanged.
  tokens_.assign(history.tokens_.begin(), history.tokens_.begin() + static_cast<std::ptrdiff_t>(tokenCount));
  // Keys are numbered in the order of their tokens: the last token with one tells how many are kept.
  const auto lastKeyed = std::find_if(tokens_.rbegin(), tokens_.rend(),
                                      [](const Token& token) { return token.canonicalKey != 0; });
  // Key numbers are one-based and handed out in append order, so the last nonzero number tells how
  // many keys to keep: tokens keyed 0, 1, 0, 2 keep two, dropping keys added by later tokens.
  const std::size_t keyCount = lastKeyed == tokens_.rend() ? 0 : lastKeyed->canonicalKey;
  canonicalKeys_.assign(history.canonicalKeys_.begin(),
                        history.canonicalKeys_.begin() + static_cast<std::ptrdiff_t>(keyCount));
  // A temporary copy deep-copies each memo through its virtual copy(), keeping fold indices and
  // empty slots, and its vector is then moved in.
  memos_ = RememberedFolds(folds).memos_;
}

TokenHistory::RememberedFolds TokenHistory::foldsWithin(std::size_t tokenCount) const {
  RememberedFolds folds;
  // Another thread's folds may be changing: a history read there remembers none.
  if (std::this_thread::get_id() != owner_) return folds;
  // A memo whose end passes tokenCount is left empty, since its state includes tokens the
  // receiving history will not have.
  folds.memos_.resize(memos_.size());
  for (std::size_t index = 0; index < memos_.size(); ++index) {
    const auto& memo = memos_[index];
    if (memo && memo->end <= tokenCount) folds.memos_[index] = memo->copy();
  }
  return folds;
}

TokenHistory::RememberedFolds& TokenHistory::RememberedFolds::operator=(const RememberedFolds& other) {
  // Checked first because clearing memos_ would otherwise destroy the memos about to be copied.
  if (this == &other) return *this;
  memos_.clear();
  memos_.resize(other.memos_.size());
  for (std::size_t index = 0; index < memos_.size(); ++index) {
    if (other.memos_[index]) memos_[index] = other.memos_[index]->copy();
  }
  return *this;
}

TokenHistory::~TokenHistory() {
  std::vector<Token>* spare = spareTokens();
  // The spare's capacity only grows, up to the cap; any other table is freed along with the
  // history.
  if (spare && tokens_.capacity() > spare->capacity() && tokens_.capacity() <= largestSpareTokenCount)
    *spare = std::move(tokens_);
}

void TokenHistory::append(std::size_t offset, std::size_t length) {
  const std::string_view text = std::string_view(*code_).substr(offset, length);
  std::size_t canonical = 0;
  // Tokens that are their own key store 0 and are read straight from the code; a computed key
  // equal to the text is not stored either.
  if (!isItsOwnCanonicalKey(text)) {
    std::string key = canonicalKey(text);
    if (key != text) {
      canonicalKeys_.push_back(std::move(key));
      canonical = canonicalKeys_.size();
    }
  }
  tokens_.push_back({offset, length, canonical});
}

bool TokenHistory::indexUpTo(std::size_t end) const {
  if (std::this_thread::get_id() != owner_) return false;
  // indexedEnd_ only grows, so each token is indexed once across calls; positions are pushed in
  // increasing order, keeping every list sorted for lower_bound.
  for (; indexedEnd_ < end; ++indexedEnd_) {
    const auto index = static_cast<std::uint32_t>(indexedEnd_);
    auto found = keyNumbers_.find(key(index));
    if (found == keyNumbers_.end()) {
      found = keyNumbers_.emplace(key(index), static_cast<std::uint32_t>(positions_.size())).first;
      positions_.emplace_back();
      firstOccurrences_.push_back(index);
    }
    positions_[found->second].push_back(index);
  }
  return true;
}

std::size_t TokenHistory::countBefore(std::string_view text, std::size_t end) const {
  // ASCII text is used as its own key; other text is canonicalised so it compares with the stored
  // keys.
  const std::string key = isASCII(text) ? std::string(text) : canonicalKey(text);
  if (!indexUpTo(end)) {
    std::size_t count = 0;
    for (std::size_t index = 0; index < end; ++index) count += this->key(index) == key ? 1 : 0;
    return count;
  }
  auto found = keyNumbers_.find(key);
  if (found == keyNumbers_.end()) return 0;
  const auto& positions = positions_[found->second];
  // Counts the positions below end: positions {2, 5, 9} with end 6 give 2.
  return static_cast<std::size_t>(
      std::lower_bound(positions.begin(), positions.end(), static_cast<std::uint32_t>(end)) -
      positions.begin());
}

std::size_t TokenHistory::nextFoldIndex() {
  // Each Fold type's static index takes one number on first use; the atomic keeps first uses on
  // different threads from sharing a number.
  static std::atomic<std::size_t> next{0};
  return next++;
}

std::size_t TokenHistory::distinctBefore(std::size_t end) const {
  if (!indexUpTo(end)) {
    std::unordered_map<std::string_view, bool> seen;
    for (std::size_t index = 0; index < end; ++index) seen[key(index)] = true;
    return seen.size();
  }
  // Key numbers are given in first-seen order, so firstOccurrences_ is sorted and its entries
  // below end count the distinct keys: {0, 1, 4} with end 4 give 2.
  return static_cast<std::size_t>(
      std::lower_bound(firstOccurrences_.begin(), firstOccurrences_.end(), static_cast<std::uint32_t>(end)) -
      firstOccurrences_.begin());
}

}  // namespace detail

bool TokenList::operator==(const TokenList& other) const {
  // Compares texts, not canonical keys, element by element once the lengths match.
  return size() == other.size() && std::equal(begin(), end(), other.begin());
}

std::size_t TokenCounts::count(std::string_view text) const {
  // A default-made TokenCounts has no history and counts 0 for every text.
  return history_ ? history_->countBefore(text, end_) : 0;
}

std::size_t TokenCounts::size() const { return history_ ? history_->distinctBefore(end_) : 0; }

std::map<std::string, std::size_t> TokenCounts::toMap() const {
  std::map<std::string, std::size_t> counts;
  // Keyed by canonical key, so equivalent texts share one entry; every token is read rather than
  // the index.
  for (std::size_t index = 0; index < end_; ++index) ++counts[std::string(history_->key(index))];
  return counts;
}

}  // namespace Glint
