#include "platform/ui/attributed_string.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/foundation/hash_combine.h"
#include "platform/ui/shared_attributes.h"

namespace ui {
namespace {

template <typename T>
std::size_t hashOptional(const std::optional<T>& value) {
  return value ? foundation::combineHash(1, std::hash<T>{}(*value)) : 0;
}

template <typename T>
void mergeField(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

}  // namespace

std::shared_ptr<const AttributeContainer> sharedAttributes(const AttributeContainer& attributes) {
  // A set is never changed once in a table, so sharing it across strings and threads is safe; each thread
  // keeps its own recent sets, so no lock is needed.
  constexpr std::size_t kRecent = 4;
  thread_local std::array<std::shared_ptr<const AttributeContainer>, kRecent> recent;
  thread_local std::size_t next = 0;
  for (const auto& kept : recent) {
    if (kept && *kept == attributes) return kept;
  }
  auto copy = std::make_shared<const AttributeContainer>(attributes);
  recent[next] = copy;
  next = (next + 1) % kRecent;
  return copy;
}

AttributeContainer AttributeContainer::merging(const AttributeContainer& other) const {
  AttributeContainer result = *this;
  mergeField(result.foregroundColor, other.foregroundColor);
  mergeField(result.backgroundColor, other.backgroundColor);
  mergeField(result.font, other.font);
  mergeField(result.strikethrough, other.strikethrough);
  mergeField(result.underline, other.underline);
  mergeField(result.kern, other.kern);
  mergeField(result.tracking, other.tracking);
  mergeField(result.link, other.link);
  for (const auto& [name, value] : other.custom) result.custom[name] = value;
  mergeField(result.strikethroughStyle, other.strikethroughStyle);
  mergeField(result.underlineStyle, other.underlineStyle);
  return result;
}

bool AttributeContainer::isEmpty() const { return *this == AttributeContainer{}; }

std::size_t AttributeContainer::hashValue() const {
  std::size_t seed = hashOptional(foregroundColor);
  seed = foundation::combineHash(seed, hashOptional(backgroundColor));
  seed = foundation::combineHash(seed, hashOptional(font));
  seed = foundation::combineHash(seed, hashOptional(strikethrough));
  seed = foundation::combineHash(seed, hashOptional(underline));
  seed = foundation::combineHash(seed, hashOptional(kern));
  seed = foundation::combineHash(seed, hashOptional(tracking));
  seed = foundation::combineHash(seed, hashOptional(link));
  for (const auto& [name, value] : custom) {
    seed = foundation::combineHash(seed, std::hash<std::string>{}(name));
    seed = foundation::combineHash(seed, std::hash<AttributeValue>{}(value));
  }
  seed = foundation::combineHash(seed, hashOptional(strikethroughStyle));
  return foundation::combineHash(seed, hashOptional(underlineStyle));
}

AttributedString::AttributedString(std::string text, const AttributeContainer& attributes)
    : text_(std::move(text)) {
  if (!text_.empty()) appendRun(text_.size(), intern(attributes));
}

std::uint32_t AttributedString::intern(const AttributeContainer& attributes) {
  // The last run's attributes are the likeliest match; then the table.
  if (!runs_.empty() && *attributeTable_[runs_.back().attributesIndex] == attributes) {
    return runs_.back().attributesIndex;
  }
  const auto hash = hashForTable(attributes);
  if (const auto index = tableIndex(attributes, nullptr, hash)) return *index;
  return addToTable(sharedAttributes(attributes), hash);
}

std::uint32_t AttributedString::intern(const SharedAttributes& attributes) {
  // The last run's set is the likeliest: a text made of a few shared sets goes on in one of them.
  if (!runs_.empty() && attributeTable_[runs_.back().attributesIndex] == attributes) {
    return runs_.back().attributesIndex;
  }
  const auto hash = hashForTable(*attributes);
  if (const auto index = tableIndex(*attributes, attributes.get(), hash)) return *index;
  return addToTable(attributes, hash);
}

std::optional<std::size_t> AttributedString::hashForTable(const AttributeContainer& attributes) const {
  if (tableIndexByHash_.empty()) return std::nullopt;
  return attributes.hashValue();
}

std::optional<std::uint32_t> AttributedString::tableIndex(const AttributeContainer& attributes,
                                                          const AttributeContainer* same,
                                                          std::optional<std::size_t> hash) const {
  if (tableIndexByHash_.empty()) {
    // The very set first, found by its address alone; then an equal one.
    if (same) {
      for (std::uint32_t index = 0; index < attributeTable_.size(); ++index) {
        if (attributeTable_[index].get() == same) return index;
      }
    }
    for (std::uint32_t index = 0; index < attributeTable_.size(); ++index) {
      if (*attributeTable_[index] == attributes) return index;
    }
    return std::nullopt;
  }
  std::optional<std::uint32_t> equal;
  const auto [first, last] = tableIndexByHash_.equal_range(hash ? *hash : attributes.hashValue());
  for (auto entry = first; entry != last; ++entry) {
    const AttributeContainer* kept = attributeTable_[entry->second].get();
    if (kept == same) return entry->second;
    if (!equal && *kept == attributes) equal = entry->second;
  }
  return equal;
}

std::uint32_t AttributedString::addToTable(SharedAttributes attributes, std::optional<std::size_t> hash) {
  // Searching a few sets in turn costs less than hashing one.
  constexpr std::size_t kSearchedInTurn = 8;
  const auto index = static_cast<std::uint32_t>(attributeTable_.size());
  attributeTable_.push_back(std::move(attributes));
  if (!tableIndexByHash_.empty()) {
    tableIndexByHash_.emplace(hash ? *hash : attributeTable_.back()->hashValue(), index);
  } else if (attributeTable_.size() > kSearchedInTurn) {
    for (std::uint32_t kept = 0; kept < attributeTable_.size(); ++kept) {
      tableIndexByHash_.emplace(attributeTable_[kept]->hashValue(), kept);
    }
  }
  return index;
}

void AttributedString::clearTable() {
  attributeTable_.clear();
  tableIndexByHash_.clear();
}

void AttributedString::appendRun(std::size_t length, std::uint32_t attributesIndex) {
  if (length == 0) return;
  if (!runs_.empty() && runs_.back().attributesIndex == attributesIndex) {
    runs_.back().length += length;
    return;
  }
  const std::size_t start = runs_.empty() ? 0 : runs_.back().start + runs_.back().length;
  runs_.push_back(Run{start, length, attributesIndex});
}

void AttributedString::append(const AttributedString& other) {
  if (&other == this) {
    // Appending a string to itself: its runs are read before they change, and its table serves as is.
    const std::vector<Run> ownRuns = runs_;
    const std::size_t offset = text_.size();
    text_.append(text_, 0, offset);
    for (const auto& run : ownRuns) appendRun(run.length, run.attributesIndex);
    return;
  }
  text_ += other.text_;
  // Each of the other string's sets is looked up in this table once, however many runs use it.
  std::vector<std::optional<std::uint32_t>> ownIndex(other.attributeTable_.size());
  for (const auto& run : other.runs_) {
    auto& index = ownIndex[run.attributesIndex];
    if (!index) index = intern(other.attributeTable_[run.attributesIndex]);
    appendRun(run.length, *index);
  }
}

void AttributedString::append(std::string_view text, const AttributeContainer& attributes) {
  if (text.empty()) return;
  text_ += text;
  appendRun(text.size(), intern(attributes));
}

void AttributedString::append(std::string_view text, const SharedAttributes& attributes) {
  if (text.empty()) return;
  text_ += text;
  appendRun(text.size(), intern(attributes));
}

const AttributeContainer* AttributedString::attributesAt(std::size_t offset) const {
  auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                [](std::size_t at, const Run& run) { return at < run.start; });
  if (after == runs_.begin()) return nullptr;
  const Run& run = *std::prev(after);
  return offset < run.start + run.length ? &attributes(run) : nullptr;
}

AttributedString AttributedString::substring(std::size_t start, std::size_t length) const {
  AttributedString result;
  start = std::min(start, text_.size());
  const std::size_t end = start + std::min(length, text_.size() - start);
  if (start == end) return result;
  result.text_.assign(text_, start, end - start);
  // The runs from the one holding `start`; each set of this table is taken over once, shared: this
  // table's sets differ from each other, so the new one's do too. A short stretch of a text of many sets
  // (a paragraph of thousands of links) takes few of them, so they are looked up, not the table walked.
  auto run = std::upper_bound(runs_.begin(), runs_.end(), start,
                              [](std::size_t at, const Run& r) { return at < r.start; });
  if (run != runs_.begin()) --run;
  std::unordered_map<std::uint32_t, std::uint32_t> ownIndex;
  for (; run != runs_.end() && run->start < end; ++run) {
    const std::size_t from = std::max(start, run->start), to = std::min(end, run->start + run->length);
    if (from >= to) continue;
    const auto [index, isNew] = ownIndex.try_emplace(run->attributesIndex, 0);
    if (isNew) index->second = result.addToTable(attributeTable_[run->attributesIndex]);
    result.appendRun(to - from, index->second);
  }
  return result;
}

AttributedString& AttributedString::operator+=(const AttributedString& other) {
  append(other);
  return *this;
}

AttributedString operator+(AttributedString lhs, const AttributedString& rhs) {
  lhs.append(rhs);
  return lhs;
}

void AttributedString::mergeAttributes(const AttributeContainer& attributes) {
  changeAttributes([&](const AttributeContainer& kept) { return kept.merging(attributes); });
}

void AttributedString::changeAttributes(
    const std::function<std::optional<AttributeContainer>(const AttributeContainer&)>& change) {
  // Every set is changed once; sets that become equal share one place, and their runs join. A set left as
  // it is keeps being shared, not copied; one changed is let go at once (a paragraph of thousands of links
  // has as many sets, and holding the old ones to the end would hold each twice).
  std::vector<SharedAttributes> oldTable = std::move(attributeTable_);
  const std::vector<Run> oldRuns = std::move(runs_);
  clearTable();
  runs_.clear();
  std::vector<std::optional<std::uint32_t>> newIndex(oldTable.size());
  for (const auto& run : oldRuns) {
    auto& index = newIndex[run.attributesIndex];
    if (!index) {
      SharedAttributes kept = std::move(oldTable[run.attributesIndex]);
      auto changed = change(*kept);
      if (changed) kept.reset();
      index = changed ? intern(*changed) : intern(kept);
    }
    appendRun(run.length, *index);
  }
}

void AttributedString::setAttributes(const AttributeContainer& attributes) {
  runs_.clear();
  clearTable();
  if (!text_.empty()) appendRun(text_.size(), intern(attributes));
}

bool AttributedString::operator==(const AttributedString& other) const {
  if (text_ != other.text_ || runs_.size() != other.runs_.size()) return false;
  for (std::size_t index = 0; index < runs_.size(); ++index) {
    const Run& run = runs_[index];
    const Run& otherRun = other.runs_[index];
    if (run.start != otherRun.start || run.length != otherRun.length) return false;
    const auto& attributes = attributeTable_[run.attributesIndex];
    const auto& otherAttributes = other.attributeTable_[otherRun.attributesIndex];
    if (attributes != otherAttributes && *attributes != *otherAttributes) return false;
  }
  return true;
}

std::size_t AttributedString::hashValue() const {
  std::vector<std::size_t> attributeHashes;
  attributeHashes.reserve(attributeTable_.size());
  for (const auto& attributes : attributeTable_) attributeHashes.push_back(attributes->hashValue());
  std::size_t seed = std::hash<std::string>{}(text_);
  for (const auto& run : runs_) {
    seed = foundation::combineHash(seed, run.length);
    seed = foundation::combineHash(seed, attributeHashes[run.attributesIndex]);
  }
  return seed;
}

}  // namespace ui
