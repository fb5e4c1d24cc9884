#include "tests/office/test_office.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridgeFactory2.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/connection/XConnector.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include "tests/test_util.h"

extern char** environ;

namespace lumek::test {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

constexpr char kProgramDir[] = LUMEK_OFFICE_PROGRAM_DIR;

rtl::OUString U16(const std::string& utf8) {
  return rtl::OStringToOUString(rtl::OString(utf8.c_str()), RTL_TEXTENCODING_UTF8);
}

// The offices this process started, killed if it dies on a failed check
// (the sanitizers abort): an orphaned office would keep running and hold
// the test runner's output open. A signal handler reaches only globals.
constexpr int kMaxOffices = 8;
std::atomic<pid_t> started_offices[kMaxOffices];

extern "C" void KillOfficesAndDie(int signal_number) {
  for (std::atomic<pid_t>& pid : started_offices) {
    const pid_t p = pid.load();
    if (p > 0) kill(p, SIGKILL);
  }
  raise(signal_number);  // the handler was reset: the default action now
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return 0;
  KillOnAbort(pid);
  return pid;
}

}  // namespace

void KillOnAbort(pid_t pid) {
  for (std::atomic<pid_t>& slot : started_offices) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, pid)) break;
  }
  struct sigaction action {};
  action.sa_handler = KillOfficesAndDie;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGTERM, SIGINT}) sigaction(signal_number, &action, nullptr);
}

bool TestOffice::Installed() { return access((std::string(kProgramDir) + "/soffice.bin").c_str(), X_OK) == 0; }

std::unique_ptr<TestOffice> TestOffice::Start(std::string* error) {
  std::unique_ptr<TestOffice> office(new TestOffice);
  office->folder_ = MakeTempFolder();
  office->pipe_ = "lumek_test_" + std::to_string(getpid());
  std::vector<std::string> args = {std::string(kProgramDir) + "/soffice.bin",
                                   "--accept=pipe,name=" + office->pipe_ + ";urp;"};
  for (const std::string& a : office->ProfileArguments()) args.push_back(a);
  const std::string log = office->folder_ + "office.log";
  office->pid_ = Spawn(args, log);
  if (office->pid_ == 0) {
    *error = "cannot start soffice.bin";
    return nullptr;
  }
  rtl::Bootstrap::set("URE_MORE_TYPES", "file://" + U16(kProgramDir) + "/types/offapi.rdb");
  office->local_ = cppu::defaultBootstrap_InitialComponentContext("file://" + U16(kProgramDir) + "/unorc");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      const Reference<css::connection::XConnection> connection =
          css::connection::Connector::create(office->local_)->connect("pipe,name=" + U16(office->pipe_));
      office->bridge_ =
          css::bridge::BridgeFactory::create(office->local_)->createBridge("", "urp", connection, nullptr);
      Reference<css::uno::XComponentContext> remote(office->bridge_->getInstance("StarOffice.ComponentContext"),
                                                    UNO_QUERY_THROW);
      office->desktop_ = css::frame::Desktop::create(remote);
      office->remote_ = remote;
      return office;
    } catch (const css::uno::Exception& e) {
      *error = rtl::OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr();
      office->DisposeBridge();
    }
    int status = 0;
    if (waitpid(office->pid_, &status, WNOHANG) == office->pid_) {
      // 81: the first start made the profile and asks to be started again.
      office->pid_ = WIFEXITED(status) && WEXITSTATUS(status) == 81 ? Spawn(args, log) : 0;
      if (office->pid_ == 0) {
        *error = "soffice.bin ended at start with status " + std::to_string(status);
        return nullptr;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return nullptr;
}

TestOffice::~TestOffice() {
  if (desktop_.is()) {
    try {
      CloseAll();
      desktop_->terminate();
    } catch (const css::uno::Exception&) {
      // The office ends while answering: the bridge reports it as disposed.
    }
  }
  DisposeBridge();
  if (pid_ != 0) StopProcess(pid_, 30);
  const Reference<css::lang::XComponent> local(local_, UNO_QUERY);
  local_.clear();
  if (local.is()) local->dispose();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void TestOffice::DisposeBridge() {
  desktop_.clear();
  const Reference<css::lang::XComponent> bridge(bridge_, UNO_QUERY);
  bridge_.clear();
  if (!bridge.is()) return;
  try {
    bridge->dispose();
  } catch (const css::uno::Exception&) {
  }
}

std::vector<std::string> TestOffice::ProfileArguments() const {
  return {"-env:UserInstallation=file://" + folder_ + "profile", "--headless", "--invisible", "--norestore",
          "--nologo", "--nodefault", "--nolockcheck"};
}

std::string TestOffice::NewFolder() {
  const std::string path = folder_ + "docs" + std::to_string(++folders_) + "/";
  std::filesystem::create_directories(path);
  return path;
}

Reference<css::text::XTextDocument> TestOffice::Load(const std::string& bytes, const std::string& file_name,
                                                     bool hidden) {
  const std::string path = NewFolder() + file_name;
  WriteFile(path, bytes);
  css::uno::Sequence<css::beans::PropertyValue> props(1);
  props.getArray()[0].Name = "Hidden";
  props.getArray()[0].Value <<= hidden;
  const Reference<css::frame::XComponentLoader> loader(desktop_, UNO_QUERY_THROW);
  return Reference<css::text::XTextDocument>(
      loader->loadComponentFromURL("file://" + U16(path), "_blank", 0, props), UNO_QUERY_THROW);
}

Reference<css::text::XTextDocument> TestOffice::LoadFile(const std::string& path) {
  const Reference<css::frame::XComponentLoader> loader(desktop_, UNO_QUERY_THROW);
  return Reference<css::text::XTextDocument>(
      loader->loadComponentFromURL("file://" + U16(path), "_blank", 0, css::uno::Sequence<css::beans::PropertyValue>()),
      UNO_QUERY_THROW);
}

Reference<css::text::XTextDocument> TestOffice::LoadWithoutView(const std::string& bytes, const std::string& file_name,
                                                                const std::string& filter) {
  const std::string path = NewFolder() + file_name;
  WriteFile(path, bytes);
  const Reference<css::frame::XLoadable> model(
      remote_->getServiceManager()->createInstanceWithContext("com.sun.star.text.TextDocument", remote_),
      UNO_QUERY_THROW);
  css::uno::Sequence<css::beans::PropertyValue> props(2);
  props.getArray()[0].Name = "URL";
  props.getArray()[0].Value <<= "file://" + U16(path);
  props.getArray()[1].Name = "FilterName";
  props.getArray()[1].Value <<= U16(filter);
  model->load(props);
  unviewed_.push_back(Reference<css::text::XTextDocument>(model, UNO_QUERY_THROW));
  return unviewed_.back();
}

bool TestOffice::ShowsComments() {
  return access((std::string(kProgramDir) + "/../share/config/soffice.cfg/modules/swriter/ui/annotation.ui").c_str(), F_OK) == 0;
}

void TestOffice::CloseAll() {
  for (const auto& doc : unviewed_) {
    try {
      CloseDocument(doc);
    } catch (const css::uno::Exception&) {
    }
  }
  unviewed_.clear();
  const Reference<css::container::XEnumeration> e = desktop_->getComponents()->createEnumeration();
  std::vector<Reference<css::text::XTextDocument>> docs;
  while (e->hasMoreElements()) {
    Reference<css::text::XTextDocument> doc(e->nextElement(), UNO_QUERY);
    if (doc.is()) docs.push_back(doc);
  }
  for (const auto& doc : docs) CloseDocument(doc);
}

void CloseDocument(const Reference<css::text::XTextDocument>& doc) {
  Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
}

void StopProcess(pid_t pid, int seconds) {
  for (std::atomic<pid_t>& slot : started_offices) {
    pid_t expected = pid;
    slot.compare_exchange_strong(expected, 0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || r < 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

}  // namespace lumek::test
