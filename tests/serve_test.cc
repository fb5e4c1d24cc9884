// The check server over 127.0.0.1 on a free port: the protocol as its
// clients speak it, the requests it refuses, and the answer's places.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/serve_protocol.h"
#include "app/serve_server.h"
#include "run/options.h"
#include "spell/dictionaries.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using nlohmann::json;

// One TCP connection to 127.0.0.1:port; closed when it goes.
class Connection {
 public:
  explicit Connection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Connection() {
    if (fd_ >= 0) close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool ok() const { return fd_ >= 0; }

  // Sends all of `bytes`; false when the server closed meanwhile.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Sends `bytes` one at a time, `pause` apart; false as soon as the server
  // has closed the connection.
  bool SendSlowly(std::string_view bytes, std::chrono::milliseconds pause) {
    for (const char c : bytes) {
      if (send(fd_, &c, 1, MSG_NOSIGNAL) != 1) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(pause.count())) > 0) {
        char buffer[4096];
        if (recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) return false;
      }
    }
    return true;
  }

  // Reads one answer (its status and body); status 0 when the server closed
  // the connection without one. Gives up after a minute so that a fault
  // fails the test instead of hanging it.
  struct Answer {
    int status = 0;
    std::string body;
  };
  Answer Read() {
    Answer answer;
    std::string in;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::size_t header_end = std::string::npos;
    std::size_t body_length = 0;
    for (;;) {
      if (header_end == std::string::npos) {
        header_end = in.find("\r\n\r\n");
        if (header_end != std::string::npos) {
          const std::string head = in.substr(0, header_end);
          const std::size_t at = head.find("Content-Length: ");
          if (at != std::string::npos) body_length = std::stoul(head.substr(at + 16));
        }
      }
      if (header_end != std::string::npos && in.size() >= header_end + 4 + body_length) break;
      pollfd p{fd_, POLLIN, 0};
      if (std::chrono::steady_clock::now() > give_up || poll(&p, 1, 1000) < 0) return answer;
      if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        if (header_end == std::string::npos) return answer;
        break;
      }
      in.append(buffer, static_cast<std::size_t>(n));
    }
    if (in.rfind("HTTP/1.1 ", 0) == 0) answer.status = std::stoi(in.substr(9, 3));
    answer.body = in.substr(header_end + 4, body_length);
    return answer;
  }

 private:
  int fd_ = -1;
};

std::string Post(int port, std::string_view path, std::string_view body, std::string_view extra_headers = "") {
  return "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n" + std::string(extra_headers) + "\r\n" + std::string(body);
}

Connection::Answer Exchange(int port, const std::string& request) {
  Connection c(port);
  if (!c.ok() || !c.Send(request)) return {};
  return c.Read();
}

std::string Encoded(std::string_view text) {
  std::string out;
  static const char* kHex = "0123456789ABCDEF";
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// One server for the suite: the shipped dictionaries, short timeouts.
class ServeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::string(test::MakeTempFolder());
    serve::ServerSettings settings;
    settings.port = 0;
    settings.threads = 2;
    settings.io_timeout_seconds = 1;
    settings.request_seconds = 5;
    settings.run = Options().Snapshot();
    settings.run.data_folder = *folder_;
    settings.dictionary_folder = ShippedDictionaryFolder();
    settings.accept_file = *folder_ + "accept.txt";
    settings.words_writable = true;
    server_ = new serve::Server(settings);
    const Status s = server_->Start();
    ASSERT_TRUE(s.ok()) << test::U(s.message());
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static int port() { return server_->port(); }

  static std::string* folder_;
  static serve::Server* server_;
};

std::string* ServeTest::folder_ = nullptr;
serve::Server* ServeTest::server_ = nullptr;

struct Seen {
  std::string rule;
  int offset;
  int length;
  std::string category;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << s.rule << " " << s.offset << "+" << s.length << " " << s.category << "}";
}

TEST_F(ServeTest, ChecksTextsAndDataAsClientsSendThem) {
  struct Row {
    const char* name;
    std::string body;
    std::vector<Seen> expected;
  };
  // "пр0шли": the match covers its replacement "прошли", the whole word.
  const std::vector<Row> rows = {
      {"an encoded text", "language=ru-RU&text=" + Encoded("Мы пр0шли мимо."),
       {{"digit-inside-word", 3, 6, "TYPOS"}}},
      // LibreOffice 7.4 sends the paragraph as it stands: cut at '&' it
      // would lose the damage after it.
      // & is no damage in the modern outputs; the damage after it shows the
      // text came whole.
      {"an unencoded text with &", "text=Мы & они пр0шли мимо.&language=ru-RU",
       {{"digit-inside-word", 9, 6, "TYPOS"}}},
      {"an unencoded text with & and credentials", "text=Мы & они пр0шли мимо.&language=ru-RU&username=u&apiKey=k",
       {{"digit-inside-word", 9, 6, "TYPOS"}}},
      // Two code units for each emoji.
      {"emoji before the damage", "language=ru-RU&text=" + Encoded("😀😀 Мы пр0шли мимо."),
       {{"extra-characters", 0, 4, "PUNCTUATION"}, {"digit-inside-word", 8, 6, "TYPOS"}}},
      {"the second paragraph", "language=ru-RU&text=" + Encoded("Первая строка.\nМы пр0шли мимо."),
       {{"digit-inside-word", 18, 6, "TYPOS"}}},
      {"CR LF between paragraphs", "language=ru-RU&text=" + Encoded("Первая строка.\r\nМы пр0шли мимо."),
       {{"digit-inside-word", 19, 6, "TYPOS"}}},
      {"data with markup", "language=ru-RU&data=" + Encoded(R"({"annotation":[{"markup":"<b>"},)"
                                                            R"({"text":"Мы пр0шли мимо."},{"markup":"</b>"}]})"),
       {{"digit-inside-word", 6, 6, "TYPOS"}}},
      {"data with markup read as a paragraph's end",
       "language=ru-RU&data=" + Encoded(R"({"annotation":[{"text":"Первая строка."},)"
                                        R"({"markup":"<p/>","interpretAs":"\n"},{"text":"Мы пр0шли мимо."}]})"),
       {{"digit-inside-word", 21, 6, "TYPOS"}}},
      {"a rule disabled", "language=ru-RU&disabledRules=extra-characters,lone-quote&text=" +
                              Encoded("😀 Мы пр0шли мимо. Кот \" сидел."),
       {{"digit-inside-word", 6, 6, "TYPOS"}, {"odd-quotes", 0, 31, "PUNCTUATION"}}},
      {"a category disabled", "language=ru-RU&disabledCategories=PUNCTUATION&text=" +
                                  Encoded("😀 Мы пр0шли мимо. Кот \" сидел."),
       {{"digit-inside-word", 6, 6, "TYPOS"}}},
      {"only the rules enabled", "language=ru-RU&enabledOnly=true&enabledRules=lone-quote&text=" +
                                     Encoded("Мы пр0шли мимо. Кот \" сидел."),
       {{"lone-quote", 20, 1, "PUNCTUATION"}}},
      {"the default level: no lexicon", "language=ru-RU&text=" + Encoded("Мы прошли мимо преведа."), {}},
      {"picky: the deep mode", "language=ru-RU&level=picky&text=" + Encoded("Мы прошли мимо преведа."),
       {{"unknown-word", 15, 7, "TYPOS"}}},
      {"the language as a short code", "language=ru&text=" + Encoded("Мы пр0шли."),
       {{"digit-inside-word", 3, 6, "TYPOS"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Connection::Answer answer = Exchange(port(), Post(port(), "/v2/check", row.body));
    ASSERT_EQ(answer.status, 200) << answer.body;
    const json got = json::parse(answer.body);
    std::vector<Seen> seen;
    for (const json& m : got["matches"]) {
      seen.push_back({m["rule"]["id"], m["offset"], m["length"], m["rule"]["category"]["id"]});
      // A client without defaults needs each of these.
      for (const char* key : {"message", "shortMessage", "sentence"}) {
        EXPECT_TRUE(m[key].is_string() && !m[key].get<std::string>().empty()) << key;
      }
      EXPECT_TRUE(m["replacements"].is_array());
      EXPECT_TRUE(m["context"]["text"].is_string());
      EXPECT_TRUE(m["type"]["typeName"].is_string());
      EXPECT_TRUE(m["rule"]["description"].is_string());
      EXPECT_TRUE(m["rule"]["issueType"].is_string());
      EXPECT_TRUE(m["rule"]["category"]["name"].is_string());
    }
    EXPECT_EQ(seen, row.expected);
  }
}

TEST_F(ServeTest, AnswersLanguagesAndHealth) {
  const std::string get = "GET /v2/languages HTTP/1.1\r\nHost: localhost:" + std::to_string(port()) + "\r\n\r\n";
  const Connection::Answer languages = Exchange(port(), get);
  ASSERT_EQ(languages.status, 200);
  EXPECT_EQ(json::parse(languages.body), json::parse(R"([{"name":"Russian","code":"ru","longCode":"ru-RU"}])"));
  const Connection::Answer health =
      Exchange(port(), "GET /v2/health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\n\r\n");
  EXPECT_EQ(health.status, 200);
}

// Every refusal is its own status with a JSON error, and none stops the
// server: a plain request is answered after each.
TEST_F(ServeTest, RefusesHostileRequestsEachWithItsError) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  std::string deep_data = "language=ru-RU&data=";
  for (int i = 0; i < 100000; ++i) deep_data += "%5B";
  std::string many_findings = "language=ru-RU&text=";
  while (many_findings.size() < (1 << 20) - 64) many_findings += Encoded("пр0шли ");
  std::string huge_data = "language=ru-RU&data=" + Encoded(R"({"annotation":[)");
  while (huge_data.size() < (1 << 20)) huge_data += Encoded(R"({"text":"a"},{"markup":"<b>"},)");
  huge_data += Encoded(R"({"text":"a"}]})");
  struct Row {
    const char* name;
    std::string request;
    int status;  // 0: the connection closed without an answer
  };
  const std::vector<Row> rows = {
      {"a body over the bound", Post(port(), "/v2/check", "language=ru-RU&text=" + std::string((1 << 20) + 10, 'a')),
       413},
      {"a body announced over the bound",
       "POST /v2/check HTTP/1.1\r\n" + host + "Content-Length: 50000000\r\n\r\nlanguage=ru", 413},
      {"a chunked body over the bound",
       "POST /v2/check HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n" + "100000\r\n" +
           std::string(0x100000, 'a') + "\r\n100\r\n" + std::string(0x100, 'a') + "\r\n0\r\n\r\n",
       413},
      {"text not UTF-8", Post(port(), "/v2/check", "language=ru-RU&text=%C0%AF%FF"), 400},
      {"an unencoded text not UTF-8", Post(port(), "/v2/check", "text=\xC0 \xAF&language=ru-RU"), 400},
      {"a bad percent sequence", Post(port(), "/v2/check", "language=ru-RU&text=%G1"), 400},
      {"a percent sequence cut at the end", Post(port(), "/v2/check", "language=ru-RU&text=%4"), 400},
      {"data nested deep", Post(port(), "/v2/check", deep_data), 400},
      {"data over the bound", Post(port(), "/v2/check", huge_data), 413},
      // Tens of thousands of findings in one paragraph with no sentence end:
      // the answer stays bounded (the first matches, incompleteResults).
      {"a paragraph of findings up to the bound", Post(port(), "/v2/check", many_findings), 200},
      {"data not JSON", Post(port(), "/v2/check", "language=ru-RU&data=%7B%22annotation"), 400},
      {"data of the wrong shape", Post(port(), "/v2/check", "language=ru-RU&data=" + Encoded(R"({"annotation":[1]})")),
       400},
      {"no language", Post(port(), "/v2/check", "text=abc"), 400},
      {"another language", Post(port(), "/v2/check", "language=en-US&text=abc"), 400},
      {"neither text nor data", Post(port(), "/v2/check", "language=ru-RU"), 400},
      {"a request line of 1 MB", "GET /v2/languages?" + std::string(1 << 20, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
       414},
      {"a request line of garbage", "\x01\x02 garbage\r\n\r\n", 400},
      {"headers that stop coming", "POST /v2/check HTTP/1.1\r\n" + host + "Content-Le", 400},
      {"a body that stops coming",
       "POST /v2/check HTTP/1.1\r\n" + host + "Content-Length: 1000\r\n\r\nlanguage=ru-RU&text=", 408},
      {"a wrong Host (a rebound name)",
       "GET /v2/languages HTTP/1.1\r\nHost: attacker.example:" + std::to_string(port()) + "\r\n\r\n", 421},
      {"a wrong port in Host", "GET /v2/languages HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", 421},
      {"no Host", "GET /v2/languages HTTP/1.0\r\n\r\n", 400},
      {"a web page's Origin",
       "POST /v2/check HTTP/1.1\r\n" + host + "Origin: https://attacker.example\r\nContent-Length: 24\r\n\r\n" +
           "language=ru-RU&text=abc",
       403},
      {"no such path", "GET /etc/passwd HTTP/1.1\r\n" + host + "\r\n", 404},
      {"a path climbing out", "GET /v2/../../etc/passwd HTTP/1.1\r\n" + host + "\r\n", 404},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Connection::Answer answer = Exchange(port(), row.request);
    EXPECT_EQ(answer.status, row.status) << answer.body;
    if (row.status == 200) {
      const json got = json::parse(answer.body, nullptr, false);
      ASSERT_TRUE(got.is_object());
      EXPECT_EQ(got["matches"].size(), serve::kMaxMatches);
      EXPECT_EQ(got["warnings"]["incompleteResults"], true);
      EXPECT_LE(got["matches"][0]["sentence"].get<std::string>().size(), 2000u);
    } else if (row.status != 0) {
      const json error = json::parse(answer.body, nullptr, false);
      ASSERT_TRUE(error.is_object()) << answer.body;
      EXPECT_EQ(error["error"]["code"], row.status);
      EXPECT_FALSE(error["error"]["message"].get<std::string>().empty());
    }
    EXPECT_EQ(Exchange(port(), Post(port(), "/v2/check", "language=ru-RU&text=abc")).status, 200);
  }

  // What one request may read is bounded: a request line without end is
  // cut off long before it is all sent, and so is a request whose bytes
  // come one at a time, each in time, for longer than a request may take.
  {
    Connection endless(port());
    ASSERT_TRUE(endless.ok());
    EXPECT_FALSE(endless.Send("GET /v2/languages?" + std::string(64 << 20, 'a')));
    Connection trickle(port());
    ASSERT_TRUE(trickle.ok());
    EXPECT_FALSE(trickle.SendSlowly("GET /v2/languages HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: aaaaaaaaaaaaaaaaa",
                                    std::chrono::milliseconds(400)));
    EXPECT_EQ(Exchange(port(), Post(port(), "/v2/check", "language=ru-RU&text=abc")).status, 200);
  }

  // A thousand idle connections hold no checker: a fresh request is answered.
  std::vector<std::unique_ptr<Connection>> idle;
  for (int i = 0; i < 1000; ++i) {
    idle.push_back(std::make_unique<Connection>(port()));
    ASSERT_TRUE(idle.back()->ok()) << i;
  }
  const auto started = std::chrono::steady_clock::now();
  const Connection::Answer fresh = Exchange(port(), Post(port(), "/v2/check", "language=ru-RU&text=" +
                                                                                  Encoded("Мы пр0шли мимо.")));
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(fresh.status, 200);
  RecordProperty("fresh_request_ms_beside_1000_idle", std::to_string(ms));
  std::cout << "a fresh request beside 1000 idle connections: " << ms << " ms" << std::endl;
}

TEST_F(ServeTest, AcceptListWordsAreListedAddedAndDeleted) {
  const auto words = [&] {
    const Connection::Answer a =
        Exchange(port(), "GET /v2/words HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\n\r\n");
    EXPECT_EQ(a.status, 200);
    return json::parse(a.body)["words"].get<std::vector<std::string>>();
  };
  const std::string picky = "language=ru-RU&level=picky&text=" + Encoded("Мы прошли мимо преведа.");
  const auto flagged = [&] {
    return !json::parse(Exchange(port(), Post(port(), "/v2/check", picky)).body)["matches"].empty();
  };
  EXPECT_TRUE(flagged());
  EXPECT_EQ(Exchange(port(), Post(port(), "/v2/words/add", "word=" + Encoded("преведа"))).status, 200);
  EXPECT_EQ(Exchange(port(), Post(port(), "/v2/words/add", "word=" + Encoded("кросавчег"))).status, 200);
  EXPECT_EQ(words(), (std::vector<std::string>{"преведа", "кросавчег"}));
  EXPECT_FALSE(flagged());
  EXPECT_EQ(Exchange(port(), Post(port(), "/v2/words/delete", "word=" + Encoded("ПРЕВЕДА"))).status, 200);
  EXPECT_EQ(words(), (std::vector<std::string>{"кросавчег"}));
  EXPECT_TRUE(flagged());
  EXPECT_EQ(Exchange(port(), Post(port(), "/v2/words/add", "word=")).status, 400);
}

TEST(ServeSettings, WordsStayUnchangedWithoutTheFlagAndRemoteNeedsItsFlag) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "accept.txt", "слово\n");
  serve::ServerSettings settings;
  settings.port = 0;
  settings.threads = 1;
  settings.run = Options().Snapshot();
  settings.dictionary_folder = ShippedDictionaryFolder();
  settings.accept_file = folder + "accept.txt";
  serve::Server server(settings);
  ASSERT_TRUE(server.Start().ok());
  const int port = server.port();
  EXPECT_EQ(Exchange(port, Post(port, "/v2/words/add", "word=abc")).status, 403);
  EXPECT_EQ(Exchange(port, "GET /v2/words HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n").status,
            403);
  EXPECT_EQ(test::ReadFile(folder + "accept.txt"), "слово\n");

  serve::ServerSettings remote = settings;
  remote.host = "0.0.0.0";
  serve::Server refused(remote);
  EXPECT_FALSE(refused.Start().ok());
}

// A match covers its replacements' spans, and each value is the text of
// the whole span: a replacement never cuts into the word around it.
TEST(ServeAnswer, MatchesCoverTheirReplacements) {
  struct Row {
    const char* name;
    std::string text;
    Finding finding;
    int offset;
    int length;
    std::vector<std::string> values;
  };
  const auto finding = [](int column, int length, std::vector<Replacement> replacements) {
    Finding f;
    f.kind = FindingKind::kDigitInsideWord;
    f.column = column;
    f.length = length;
    f.replacements = std::move(replacements);
    return f;
  };
  const std::vector<Row> rows = {
      {"no replacement", "Мы пр0шли", finding(5, 3, {}), 4, 3, {}},
      {"the fragment's own span", "Мы пр0шли", finding(5, 3, {{6, 1, test::W("о")}}), 4, 3, {"рош"}},
      {"the whole word", "Мы пр0шли", finding(5, 3, {{4, 6, test::W("прошли")}}), 3, 6, {"прошли"}},
      {"two replacements of different spans", "Мы пр0шли",
       finding(5, 3, {{6, 1, test::W("о")}, {4, 6, test::W("пришли")}}), 3, 6, {"прошли", "пришли"}},
      {"after an emoji", "😀 пр0шли", finding(3, 6, {{5, 1, test::W("о")}}), 3, 6, {"прошли"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    serve::CheckParams params;
    params.text = row.text;
    params.has_text = true;
    serve::CheckedText text;
    ASSERT_TRUE(serve::MakeCheckedText(params, &text).ok());
    const std::vector<serve::LineFindings> lines = {{1, {row.finding}}};
    const json answer = json::parse(serve::CheckAnswer(text, lines, params));
    ASSERT_EQ(answer["matches"].size(), 1u);
    const json& m = answer["matches"][0];
    EXPECT_EQ(m["offset"], row.offset);
    EXPECT_EQ(m["length"], row.length);
    std::vector<std::string> values;
    for (const json& r : m["replacements"]) values.push_back(r["value"]);
    EXPECT_EQ(values, row.values);
  }
}

// A match's sentence is the one around it, not the whole paragraph.
TEST(ServeAnswer, SentenceIsTheOneAroundTheMatch) {
  struct Row {
    const char* name;
    std::string text;
    int column;  // of "р0ш"
    std::string sentence;
  };
  const std::vector<Row> rows = {
      {"the paragraph's one sentence", "Мы пр0шли мимо", 5, "Мы пр0шли мимо"},
      {"the middle one", "Первое предложение. Мы пр0шли мимо! Третье.", 25, "Мы пр0шли мимо!"},
      {"the last one", "Первое… Мы пр0шли мимо", 13, "Мы пр0шли мимо"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    serve::CheckParams params;
    params.text = row.text;
    params.has_text = true;
    serve::CheckedText text;
    ASSERT_TRUE(serve::MakeCheckedText(params, &text).ok());
    Finding f;
    f.kind = FindingKind::kDigitInsideWord;
    f.column = row.column;
    f.length = 3;
    const std::vector<serve::LineFindings> lines = {{1, {f}}};
    const json answer = json::parse(serve::CheckAnswer(text, lines, params));
    ASSERT_EQ(answer["matches"].size(), 1u);
    EXPECT_EQ(answer["matches"][0]["sentence"], row.sentence);
    // Short lines: the context is the whole line, the match at its column.
    EXPECT_EQ(answer["matches"][0]["context"]["text"], row.text);
    EXPECT_EQ(answer["matches"][0]["context"]["offset"], row.column - 1);
    EXPECT_EQ(answer["matches"][0]["context"]["length"], 3);
  }
}

}  // namespace
}  // namespace lumek
