/*
 * Checks that SystemLibrary loads a shared library by file name and resolves a named function into
 * a typed function pointer. When the library cannot be loaded or lacks the function, it throws
 * TextError. The error text starts with a fixed prefix naming the library or function, followed by
 * the loader's own reason.
 */
#include "platform/foundation/system_library.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/text_error.h"

namespace foundation {
namespace {

TEST(SystemLibrary, GivesTheFunctionsOfALibraryLoadedByItsFileName) {
  const SystemLibrary library("libc.so.6");
  std::size_t (*length)(const char*) = nullptr;
  // resolve fills the pointer passed to it, whose type gives the signature the call below uses.
  library.resolve("strlen", length);
  ASSERT_NE(length, nullptr);
  // The C library's strlen is called through the pointer; "Quillo" has 6 bytes.
  EXPECT_EQ(length("Quillo"), 6u);
}

TEST(SystemLibrary, SaysWhichLibraryOrFunctionIsMissing) {
  struct Case {
    const char* library;
    const char* function;
    std::string said;
  };
  const Case cases[] = {
      {"libquillo-missing.so.9", "strlen", "libquillo-missing.so.9 could not be loaded: "},
      {"libc.so.6", "quillo_no_such_function", "libc.so.6 has no function quillo_no_such_function: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    try {
      const SystemLibrary library(c.library);
      void (*function)() = nullptr;
      library.resolve(c.function, function);
      ADD_FAILURE() << "no failure";
    } catch (const TextError& failure) {
      // rfind with position 0 returns 0 only when the text starts with the expected prefix.
      EXPECT_EQ(failure.text().rfind(c.said, 0), 0u) << failure.text();
      EXPECT_GT(failure.text().size(), c.said.size()) << "the loader's reason follows";
    }
  }
}

}  // namespace
}  // namespace foundation
