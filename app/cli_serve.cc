// lumek-cli serve: the check server for LibreOffice and editors.
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <memory>

#include "app/cli.h"
#include "app/office_setup.h"
#include "app/serve_server.h"
#include "run/options.h"
#include "support/cp1251.h"
#include "support/folders.h"
#include "support/ini.h"
#include "support/messages.h"

namespace lumek::cli {
namespace {

struct ServeOptions {
  std::string listen = "127.0.0.1:8081";
  bool deep = false;
  bool hunspell_suggestions = false;
  bool no_caches = false;
  std::string accept;
  bool allow_words = false;
  int threads = 0;
  std::vector<std::string> allow_origins;
  std::vector<std::string> allow_hosts;
  bool allow_remote = false;
  std::size_t max_body = 1 << 20;
  int max_connections = 2048;
  std::string dict_dir;
  std::string settings;
  std::vector<std::string> sets;
};

// "ADDR:PORT" ("[::1]:8081" for IPv6) into its parts; false when malformed.
bool SplitListen(const std::string& text, std::string* host, int* port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 >= text.size() || text.size() - colon > 6) return false;
  std::string h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty()) return false;
  int p = 0;
  for (char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
    p = p * 10 + (c - '0');
  }
  if (p > 65535) return false;
  *host = h;
  *port = p;
  return true;
}

int RunServe(const ServeOptions& given) {
  serve::ServerSettings settings;
  if (!SplitListen(given.listen, &settings.host, &settings.port)) {
    PrintError(Utf8Of(msg::kServeBadListen) + given.listen);
    return kExitUsage;
  }
  Options options;
  if (std::string error = ReadMainOptions(given.settings, given.sets, &options); !error.empty()) {
    PrintError(error);
    return kExitUsage;
  }
  settings.run = options.Snapshot();
  settings.run.data_folder = DataFolder(ProgramFolder());
  settings.allow_remote = given.allow_remote;
  settings.allowed_origins = given.allow_origins;
  settings.allowed_hosts = given.allow_hosts;
  settings.max_body = given.max_body;
  settings.max_connections = given.max_connections;
  settings.threads = given.threads;
  settings.deep = given.deep;
  settings.hunspell_suggestions = given.hunspell_suggestions;
  if (given.no_caches) settings.lexicon_answers = 0;
  settings.accept_file = AcceptFile(given.accept);
  settings.words_writable = given.allow_words;
  settings.dictionary_folder = DictionaryFolder(given.dict_dir);
  serve::Server server(settings);
  if (Status s = server.Start(); !s.ok()) {
    PrintError(Cp1251ToUtf8(s.ToString()));
    return kExitFailure;
  }
  const bool v6 = settings.host.find(':') != std::string::npos;
  const std::string address =
      (v6 ? "[" + settings.host + "]" : settings.host) + ":" + std::to_string(server.port());
  std::cerr << "lumek-cli: " << Utf8Of(msg::kServeListening) << "http://" << address << "/v2/" << std::endl;
  if (!serve::IsLoopback(settings.host))
    std::cerr << "lumek-cli: " << Utf8Of(msg::kServeRemoteWarning) << address << std::endl;
  server.Wait();
  return kExitOk;
}

}  // namespace

void AddServeCommand(CLI::App& app, int* status) {
  auto options = std::make_shared<ServeOptions>();
  CLI::App* cmd = app.add_subcommand(
      "serve",
      "Запустить сервер проверки для LibreOffice и редакторов (протокол LanguageTool по HTTP: /v2/check, "
      "/v2/languages); по умолчанию только для этого компьютера");
  cmd->group("Команды");
  cmd->add_option("--listen", options->listen, "Адрес и порт сервера (по умолчанию: 127.0.0.1:8081; порт 0: любой свободный)")
      ->type_name("ADDR:PORT");
  cmd->add_flag("--allow-remote", options->allow_remote,
                "Разрешить адрес --listen не только этого компьютера (тогда запросы принимаются по сети)");
  cmd->add_option("--allow-host", options->allow_hosts,
                  "Ещё одно имя, которое может стоять в заголовке Host запроса (можно несколько раз)")
      ->type_name("NAME");
  cmd->add_option("--allow-origin", options->allow_origins,
                  "Принимать запросы страниц и расширений браузера с этого Origin, например "
                  "chrome-extension://… (можно несколько раз; * — любой); без него запросы с Origin отклоняются")
      ->type_name("ORIGIN");
  cmd->add_flag("--deep", options->deep, "Глубокая проверка каждого запроса (запрос с level=picky просит её сам)");
  cmd->add_flag("--hunspell-suggestions", options->hunspell_suggestions,
                "Предлагать и замены hunspell (медленнее: десятки миллисекунд на слово)");
  cmd->add_flag("--no-caches", options->no_caches,
                "Не запоминать ответы словаря hunspell между запросами (каждое слово спрашивается заново; медленнее)");
  cmd->add_option("--accept", options->accept,
                  "Список допустимых слов (по умолчанию: accept.txt в папке данных, если он есть)")
      ->type_name("FILE");
  cmd->add_flag("--allow-words", options->allow_words,
                "Разрешить запросам /v2/words добавлять и удалять слова списка --accept");
  cmd->add_option("--threads", options->threads,
                  "Сколько запросов проверять одновременно (по умолчанию: по числу ядер, не больше 4)")
      ->type_name("N")
      ->check(CLI::Range(0, 256));
  cmd->add_option("--max-body", options->max_body, "Наибольший размер тела запроса в байтах (по умолчанию: 1048576)")
      ->type_name("BYTES")
      ->check(CLI::Range(static_cast<std::size_t>(1024), static_cast<std::size_t>(64) << 20));
  cmd->add_option("--max-connections", options->max_connections,
                  "Сколько соединений обслуживать одновременно (по умолчанию: 2048; остальные ждут)")
      ->type_name("N")
      ->check(CLI::Range(1, 16384));
  cmd->add_option("--dict-dir", options->dict_dir,
                  "Папка файлов словарей (по умолчанию: рядом с программой, иначе ../share/lumek/ относительно неё)")
      ->type_name("DIR");
  cmd->add_option("--settings", options->settings, "Взять настройки из этого файла настроек (раздел [Main])")
      ->type_name("FILE");
  cmd->add_option("--set", options->sets, "Задать одну настройку по её ключу (можно несколько раз)")
      ->allow_extra_args(false)
      ->type_name("KEY=VALUE");
  cmd->callback([options, status] { *status = RunServe(*options); });
}

void AddOfficeSetupCommand(CLI::App& app, int* status) {
  struct SetupOptions {
    std::string url = "http://127.0.0.1:8081/v2";
    std::string profile;
    bool undo = false;
  };
  auto options = std::make_shared<SetupOptions>();
  CLI::App* cmd = app.add_subcommand(
      "office-setup",
      "Настроить LibreOffice (пока он закрыт) проверять текст через сервер lumek-cli serve, или (--undo) вернуть "
      "его настройки, как были");
  cmd->group("Команды");
  cmd->add_option("--url", options->url, "Адрес сервера (по умолчанию: http://127.0.0.1:8081/v2)")->type_name("URL");
  cmd->add_option("--profile", options->profile,
                  "Профиль LibreOffice (по умолчанию: ~/.config/libreoffice/4)")
      ->type_name("DIR");
  cmd->add_flag("--undo", options->undo, "Вернуть настройки LibreOffice, какими они были до office-setup");
  cmd->callback([options, status] {
    const std::string profile = options->profile.empty() ? DefaultOfficeProfile() : options->profile;
    const Status s = options->undo ? UndoOfficeSetUp(profile) : SetUpOffice(profile, options->url);
    if (!s.ok()) {
      PrintError(Cp1251ToUtf8(s.message()));
      *status = kExitFailure;
      return;
    }
    std::cerr << "lumek-cli: " << (options->undo ? Utf8Of(msg::kOfficeUndone) : Utf8Of(msg::kOfficeSetUpDone) + options->url)
              << std::endl;
    *status = kExitOk;
  });
}

}  // namespace lumek::cli
