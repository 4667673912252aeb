// Swift source for the benchmarks that colour or show code.
#pragma once

#include <string>

namespace benchsupport {

// Twenty-five lines of everyday Swift, numbered so that no two chunks are alike.
inline std::string swiftChunk(int index) {
  // The index is turned into text once and spliced in three places: the doc comment, the class
  // name and the message string. Index 7 gives Store7 and "Added \(item) to store 7", so each
  // index gives a distinct chunk of the same shape.
  const std::string n = std::to_string(index);
  // The C++ escape \\( leaves Swift's \( interpolation in the output. The chunk mixes doc and
  // block comments, an attribute, generics, a 1_000 literal, an interpolated string and an #if
  // block.
  return "/// A model object number " + n +
         " with <generic> storage.\n"
         "@MainActor\n"
         "final class Store" +
         n +
         "<Element: Equatable>: ObservableObject {\n"
         "  @Published private(set) var items: [Element] = []\n"
         "  private let limit = 1_000\n"
         "\n"
         "  init(items: [Element]) {\n"
         "    self.items = items\n"
         "  }\n"
         "\n"
         "  func add(_ item: Element) async throws -> Bool {\n"
         "    guard items.count < limit else { return false }\n"
         "    if !items.contains(where: { $0 == item }) && limit > 0 {\n"
         "      items.append(item)\n"
         "    }\n"
         "    let message = \"Added \\(item) to store " +
         n +
         "\"\n"
         "    print(message, 3.14, #line)\n"
         "    /* keep the order\n"
         "       stable */\n"
         "    return items.map { $0 }.isEmpty == false\n"
         "  }\n"
         "\n"
         "  #if DEBUG\n"
         "  var debugName: String { \"Store\" + String(describing: Element.self) }\n"
         "  #endif\n"
         "}\n";
}

}  // namespace benchsupport
