// A headless LibreOffice for the tests: started by the tests themselves with
// a private profile in a temporary folder, listening on a pipe of its own,
// and stopped by its process id. Documents are loaded from copies.
#ifndef LUMEK_TESTS_OFFICE_TEST_OFFICE_H_
#define LUMEK_TESTS_OFFICE_TEST_OFFICE_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace lumek::test {

namespace css = ::com::sun::star;

class TestOffice {
 public:
  // True when LibreOffice is installed where this build expects it.
  static bool Installed();
  // Starts the office and connects to it; null with *error filled on failure.
  static std::unique_ptr<TestOffice> Start(std::string* error);
  // Terminates the office and waits for its process (killing it if needed).
  ~TestOffice();

  TestOffice(const TestOffice&) = delete;
  TestOffice& operator=(const TestOffice&) = delete;

  const std::string& pipe_name() const { return pipe_; }
  // The arguments that make another start join this office's profile.
  std::vector<std::string> ProfileArguments() const;
  // A fresh folder under this office's temporary folder.
  std::string NewFolder();

  // Loads a copy of the document `bytes` saved as `file_name` in a fresh
  // folder; a hidden document never becomes the current component.
  css::uno::Reference<css::text::XTextDocument> Load(const std::string& bytes, const std::string& file_name,
                                                    bool hidden);
  // Loads the file at `path` itself (shown: it becomes the current component).
  css::uno::Reference<css::text::XTextDocument> LoadFile(const std::string& path);
  // Loads a copy of the document as a model only, with no frame and no
  // view: no desktop lists it, and it can hold comments in an office that
  // cannot show them. `filter` names the import filter ("writer8").
  css::uno::Reference<css::text::XTextDocument> LoadWithoutView(const std::string& bytes, const std::string& file_name,
                                                               const std::string& filter);
  // Whether this office can show comments: a -nogui build lacks the
  // definitions of their windows and ends when a view would make one.
  static bool ShowsComments();
  // Closes every loaded document.
  void CloseAll();

  css::uno::Reference<css::frame::XDesktop2> desktop() const { return desktop_; }
  css::uno::Reference<css::uno::XComponentContext> context() const { return remote_; }

 private:
  TestOffice() = default;
  void DisposeBridge();

  pid_t pid_ = 0;
  std::string folder_;
  std::string pipe_;
  int folders_ = 0;
  css::uno::Reference<css::uno::XComponentContext> local_;
  css::uno::Reference<css::bridge::XBridge> bridge_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;
  css::uno::Reference<css::uno::XComponentContext> remote_;
  std::vector<css::uno::Reference<css::text::XTextDocument>> unviewed_;
};

// Closes a document (its frames too) at once.
void CloseDocument(const css::uno::Reference<css::text::XTextDocument>& doc);

// Kills the process `pid` (an office) should this test process die on a
// failed check; StopProcess forgets it again.
void KillOnAbort(pid_t pid);

// Waits for a process that this test process started, killing it when it
// does not end within `seconds`.
void StopProcess(pid_t pid, int seconds);

}  // namespace lumek::test

#endif  // LUMEK_TESTS_OFFICE_TEST_OFFICE_H_
