#include "platform/foundation/url.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace foundation {
namespace {

using Text = std::optional<std::string>;

TEST(URL, ParsesComponents) {
  struct Case {
    const char* text;
    Text scheme;
    Text host;
    std::optional<int> port;
    std::string path;
    Text query;
    Text fragment;
  };
  const Case cases[] = {
      {"https://host/path?q=1#f", "https", "host", std::nullopt, "/path", "q=1", "f"},
      {"http://127.0.0.1:8080/x", "http", "127.0.0.1", 8080, "/x", std::nullopt, std::nullopt},
      {"http://[::1]:9/", "http", "::1", 9, "/", std::nullopt, std::nullopt},
      {"mailto:someone@example.com", "mailto", std::nullopt, std::nullopt, "someone@example.com",
       std::nullopt, std::nullopt},
      {"file:///tmp/a%20b.txt", "file", std::nullopt, std::nullopt, "/tmp/a%20b.txt", std::nullopt,
       std::nullopt},
      {"https://example.com", "https", "example.com", std::nullopt, "", std::nullopt, std::nullopt},
      {"https://example.com?", "https", "example.com", std::nullopt, "", "", std::nullopt},
      {"images/a.png", std::nullopt, std::nullopt, std::nullopt, "images/a.png", std::nullopt, std::nullopt},
      {"#gh-dark-mode-only", std::nullopt, std::nullopt, std::nullopt, "", std::nullopt, "gh-dark-mode-only"},
      {"//cdn.example/x", std::nullopt, "cdn.example", std::nullopt, "/x", std::nullopt, std::nullopt},
      {"HTTP://Example.COM/A", "HTTP", "Example.COM", std::nullopt, "/A", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = URL::parse(c.text);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->percentEncodedPath(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
    EXPECT_EQ(url->absoluteString(), c.text);
  }
}

TEST(URL, ReadsUserInformation) {
  const auto url = URL::parse("ftp://user:secret@files.example:21/pub");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->user(), "user");
  EXPECT_EQ(url->password(), "secret");
  EXPECT_EQ(url->authority(), "user:secret@files.example:21");
  EXPECT_EQ(url->port(), 21);
}

TEST(URL, RefusesTextsThatAreNotURLs) {
  const char* texts[] = {
      "",
      "a b",
      "https://host/a b",
      " https://host/",
      "https://host/\n",
      "https://host/ä",
      "https://host/%",
      "https://host/%zz",
      "https://host/a\"b",
      "https://host/<x>",
      "https://host/a{b}",
      "https://host/a\\b",
      "https://host/a|b",
      "https://host/a^b",
      "https://host/a`b",
      "https://host/#a#b",
      "https://host/?a[]=1",
      "http://host:port/",
      "http://host:99999/",
      "http://[::1/",
      "http://[zz]/",
      "1http://host/",
      ":no-scheme",
      "a:b:c/d[1]",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(URL::parse(text).has_value());
    EXPECT_FALSE(URL::parse(text, URL::parse("http://a/b")).has_value());
  }
}

TEST(URL, ResolvesReferencesAgainstABase) {
  // The examples of RFC 3986, section 5.4.
  const auto base = URL::parse("http://a/b/c/d;p?q");
  ASSERT_TRUE(base.has_value());
  struct Case {
    const char* reference;
    const char* resolved;
  };
  const Case cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"g;x=1/../y", "http://a/b/c/y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const auto url = URL::parse(c.reference, base);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->absoluteString(), c.resolved);
    EXPECT_EQ(url->relativeString(), c.reference);
  }
}

TEST(URL, RelativeReferenceWithoutBaseStaysRelative) {
  const auto url = URL::parse("images/a.png", std::nullopt);
  ASSERT_TRUE(url.has_value());
  EXPECT_FALSE(url->isAbsolute());
  EXPECT_EQ(url->absoluteString(), "images/a.png");
}

TEST(URL, BaseWithAuthorityAndNoPath) {
  const auto url = URL::parse("x/y", URL::parse("https://example.com"));
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->absoluteString(), "https://example.com/x/y");
}

TEST(URL, EqualityAndHashingFollowTheText) {
  const auto a = URL::parse("https://host/p?q");
  const auto b = URL::parse("p?q", URL::parse("https://host/dir"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(std::hash<URL>()(*a), std::hash<URL>()(*b));
  EXPECT_NE(*a, *URL::parse("https://HOST/p?q"));
  std::unordered_set<URL> set{*a, *b};
  EXPECT_EQ(set.size(), 1u);
}

TEST(URL, FileURLsAndPathComponents) {
  const URL file = URL::fileURL("/tmp/my file.txt");
  EXPECT_EQ(file.absoluteString(), "file:///tmp/my%20file.txt");
  EXPECT_TRUE(file.isFileURL());
  EXPECT_EQ(file.path(), "/tmp/my file.txt");
  EXPECT_EQ(file.lastPathComponent(), "my file.txt");
  EXPECT_EQ(URL::fileURL("/tmp", true).absoluteString(), "file:///tmp/");
  EXPECT_FALSE(URL::parse("https://host/")->isFileURL());

  struct Case {
    const char* text;
    const char* last;
  };
  const Case cases[] = {{"https://host/a/b", "b"},
                        {"https://host/a/b/", "b"},
                        {"https://host/", "/"},
                        {"https://host", ""},
                        {"a%2Fb", "a/b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(URL::parse(c.text)->lastPathComponent(), c.last);
  }
}

TEST(URL, AppendsPathComponents) {
  EXPECT_EQ(URL::parse("https://host")->appendingPathComponent("v1").absoluteString(), "https://host/v1");
  EXPECT_EQ(URL::parse("https://host/api/")->appendingPathComponent("chat completions").absoluteString(),
            "https://host/api/chat%20completions");
  EXPECT_EQ(URL::parse("https://host/api?x=1")->appendingPathComponent("a/b%").absoluteString(),
            "https://host/api/a/b%25?x=1");
}

TEST(URL, PercentEncodingKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(percentEncoded("a-b_c.d~e"), "a-b_c.d~e");
  EXPECT_EQ(percentEncoded("a b/c?d=e&f#g"), "a%20b%2Fc%3Fd%3De%26f%23g");
  EXPECT_EQ(percentEncoded("é"), "%C3%A9");
  EXPECT_EQ(percentDecoded("a%20b%2fc"), "a b/c");
  EXPECT_EQ(percentDecoded("%C3%A9"), "é");
  EXPECT_EQ(percentDecoded("100%"), std::nullopt);
  EXPECT_EQ(percentDecoded("%g1"), std::nullopt);
}

}  // namespace
}  // namespace foundation
