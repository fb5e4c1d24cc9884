#include "run/office/libreoffice.h"
#include "run/office/libreoffice_annotations.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/bridge/XBridgeFactory2.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/connection/XConnector.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>
#include <com/sun/star/script/provider/XScriptProviderSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/ucb/SimpleFileAccess.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/PathSubstitution.hpp>
#include <com/sun/star/util/XCloseBroadcaster.hpp>
#include <com/sun/star/util/XCloseListener.hpp>
#include <com/sun/star/util/XModifyBroadcaster.hpp>
#include <com/sun/star/util/XModifyListener.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <cppuhelper/implbase2.hxx>
#include <rtl/bootstrap.hxx>
#include <rtl/ref.hxx>

#include "run/office/comments_basic.h"
#include "support/cp1251.h"
#include "support/messages.h"

extern char** environ;

namespace lumek {
namespace {

namespace css = ::com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

constexpr char kProgramDir[] = LUMEK_OFFICE_PROGRAM_DIR;
constexpr auto kPollInterval = std::chrono::milliseconds(200);
// The office's exit status after a first start that made a new profile.
constexpr int kRestartRequested = 81;

std::string ToCp1251(const rtl::OUString& s) {
  return Utf16ToCp1251(std::u16string_view(reinterpret_cast<const char16_t*>(s.getStr()),
                                           static_cast<std::size_t>(s.getLength())));
}

rtl::OUString FromUtf8(const std::string& s) {
  return rtl::OStringToOUString(rtl::OString(s.c_str()), RTL_TEXTENCODING_UTF8);
}

Status OfficeError(const css::uno::Exception& e) {
  return Status::Error(std::string(msg::kOfficeError) + ToCp1251(e.Message));
}

// Told by the office about every modification of the bound document and
// about its closing. Called on the connection's own threads, hence atomics.
class DocumentListener
    : public cppu::WeakImplHelper2<css::util::XModifyListener, css::util::XCloseListener> {
 public:
  std::atomic<bool> changed{false};
  std::atomic<bool> closed{false};

  void SAL_CALL modified(const css::lang::EventObject&) override { changed = true; }
  void SAL_CALL queryClosing(const css::lang::EventObject&, sal_Bool) override {}
  void SAL_CALL notifyClosing(const css::lang::EventObject&) override { closed = true; }
  void SAL_CALL disposing(const css::lang::EventObject&) override { closed = true; }
};

// Appends the paragraphs of `text` in document order; a table gives the
// paragraphs of its cells in the table's own order (row by row, split cells
// in place), a nested table those of its cells where it stands.
void WalkText(const Reference<css::text::XText>& text,
              std::vector<Reference<css::text::XTextRange>>* out) {
  Reference<css::container::XEnumerationAccess> access(text, UNO_QUERY_THROW);
  const Reference<css::container::XEnumeration> e = access->createEnumeration();
  for (;;) {
    css::uno::Any element;
    try {
      element = e->nextElement();
    } catch (const css::container::NoSuchElementException&) {
      break;
    }
    const Reference<css::text::XTextTable> table(element, UNO_QUERY);
    if (table.is()) {
      const css::uno::Sequence<rtl::OUString> names = table->getCellNames();
      for (const rtl::OUString& name : names)
        WalkText(Reference<css::text::XText>(table->getCellByName(name), UNO_QUERY_THROW), out);
      continue;
    }
    const Reference<css::text::XTextRange> paragraph(element, UNO_QUERY);
    if (paragraph.is()) out->push_back(paragraph);
  }
}

// Appends the paragraphs of the notes in `notes` (a document's footnotes or
// endnotes, in the order of their anchors) and one entry each to *listed,
// named `kind` and its number from 1.
void WalkNotes(const Reference<css::container::XIndexAccess>& notes, const char* kind,
               std::vector<Reference<css::text::XTextRange>>* out, std::vector<OfficeNote>* listed) {
  if (!notes.is()) return;
  const sal_Int32 count = notes->getCount();
  for (sal_Int32 i = 0; i < count; ++i) {
    const std::size_t before = out->size();
    WalkText(Reference<css::text::XText>(notes->getByIndex(i), UNO_QUERY_THROW), out);
    listed->push_back({std::string(kind) + " " + std::to_string(i + 1), static_cast<int>(out->size() - before)});
  }
}

constexpr char kAnnotationService[] = "com.sun.star.text.textfield.Annotation";
// The author and initials of the program's own comments.
constexpr char kAnnotationAuthor[] = "\xD0\x9B\xD0\xA3\xD0\x9C\xD0\x95\xD0\x9A";

rtl::OUString FromUtf16(const std::u16string& s) {
  return rtl::OUString(reinterpret_cast<const sal_Unicode*>(s.data()), static_cast<sal_Int32>(s.size()));
}

// Moves `cursor` right by `count` characters, in the steps goRight takes.
void GoRight(const Reference<css::text::XTextCursor>& cursor, int count, bool expand) {
  while (count > 0) {
    const int step = std::min(count, 0x7FFF);
    cursor->goRight(static_cast<sal_Int16>(step), expand);
    count -= step;
  }
}

// Code points of `s`, a surrogate pair one.
int CodePoints(const rtl::OUString& s) {
  int n = 0;
  for (sal_Int32 i = 0; i < s.getLength(); ++i)
    if (s[i] < 0xDC00 || s[i] > 0xDFFF || i == 0 || s[i - 1] < 0xD800 || s[i - 1] > 0xDBFF) ++n;
  return n;
}

// For each code point of the paragraph's text (getString) and its end, the
// steps a text cursor takes from the paragraph's start to reach it: a field
// is one step whatever it shows, a bookmark none; a comment on a range is
// one step where it ends ("AnnotationEnd"), a comment on a point one where
// it stands. Identity when the portions do not add up to the text.
std::vector<int> CursorSteps(const Reference<css::text::XTextRange>& paragraph) {
  const rtl::OUString whole = paragraph->getString();
  const int count = CodePoints(whole);
  struct Portion {
    rtl::OUString type;
    rtl::OUString text;
    int steps = 1;  // cursor steps of a portion that is no text
  };
  std::vector<Portion> portions;
  const Reference<css::container::XEnumeration> e =
      Reference<css::container::XEnumerationAccess>(paragraph, UNO_QUERY_THROW)->createEnumeration();
  while (e->hasMoreElements()) {
    const Reference<css::text::XTextRange> portion(e->nextElement(), UNO_QUERY);
    if (!portion.is()) continue;
    Portion p;
    Reference<css::beans::XPropertySet>(portion, UNO_QUERY_THROW)->getPropertyValue("TextPortionType") >>= p.type;
    p.text = portion->getString();
    if (p.type == "Bookmark" || p.type == "ReferenceMark" || p.type == "DocumentIndexMark" || p.type == "Redline" ||
        p.type == "Ruby" || p.type == "SoftPageBreak" || p.type == "ContentControl")
      p.steps = 0;
    portions.push_back(p);
  }
  // A comment's start whose end follows holds no character.
  int open_ends = 0;
  for (auto it = portions.rbegin(); it != portions.rend(); ++it) {
    if (it->type == "AnnotationEnd") {
      ++open_ends;
    } else if (it->type == "Annotation" && open_ends > 0) {
      --open_ends;
      it->steps = 0;
    }
  }
  std::vector<int> steps;
  int step = 0;
  rtl::OUString joined;
  for (const Portion& p : portions) {
    joined += p.text;
    const int n = CodePoints(p.text);
    if (p.type == "Text") {
      for (int i = 0; i < n; ++i) steps.push_back(step++);
    } else {
      for (int i = 0; i < n; ++i) steps.push_back(step);
      step += p.steps;
    }
  }
  steps.push_back(step);
  if (joined != whole || static_cast<int>(steps.size()) != count + 1) {
    steps.resize(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) steps[static_cast<std::size_t>(i)] = i;
  }
  return steps;
}

// Keeps the document's views from following each change until it ends,
// and makes its changes one step of the undo list: many comments go in at
// once, and one Ctrl+Z takes them all back.
class ControllersLock {
 public:
  explicit ControllersLock(const Reference<css::text::XTextDocument>& document)
      : model_(document, UNO_QUERY) {
    const Reference<css::document::XUndoManagerSupplier> undo(document, UNO_QUERY);
    if (undo.is()) undo_ = undo->getUndoManager();
    if (model_.is()) model_->lockControllers();
    if (undo_.is()) undo_->enterUndoContext(FromUtf8(kAnnotationAuthor));
  }
  ~ControllersLock() {
    try {
      if (undo_.is()) undo_->leaveUndoContext();
      if (model_.is()) model_->unlockControllers();
    } catch (const css::uno::Exception&) {
      // The document or the office went away meanwhile.
    }
  }
  ControllersLock(const ControllersLock&) = delete;
  ControllersLock& operator=(const ControllersLock&) = delete;

 private:
  Reference<css::frame::XModel> model_;
  Reference<css::document::XUndoManager> undo_;
};

// Whether the office can show comments in a document's view: a build without
// its interface (libreoffice-writer-nogui) lacks the definition of a
// comment's window and aborts when a view makes one. Asked of the office
// itself, about its own files.
bool OfficeShowsComments(const Reference<css::uno::XComponentContext>& office) {
  const rtl::OUString url = css::util::PathSubstitution::create(office)->substituteVariables(
      "$(inst)/share/config/soffice.cfg/modules/swriter/ui/annotation.ui", true);
  return css::ucb::SimpleFileAccess::create(office)->exists(url);
}

// Whether the document is shown anywhere (a hidden frame counts): a model
// loaded without a view holds comments in any build.
bool HasView(const Reference<css::text::XTextDocument>& document) {
  const Reference<css::frame::XModel> model(document, UNO_QUERY);
  return model.is() && model->getCurrentController().is();
}

// Writer's text as Word gives it: its line break (LF) is Word's 11, its
// optional and non-breaking hyphens are Word's 31 and 30.
std::u16string WordText(const rtl::OUString& s) {
  std::u16string out(reinterpret_cast<const char16_t*>(s.getStr()), static_cast<std::size_t>(s.getLength()));
  for (char16_t& c : out) {
    if (c == u'\n') c = 11;
    else if (c == 0x00AD) c = 0x1F;
    else if (c == 0x2011) c = 0x1E;
  }
  return out;
}

}  // namespace

struct LibreOffice::State {
  LibreOfficeOptions options;
  Reference<css::uno::XComponentContext> local;
  // Our own bridge, not a resolver's: disposing it ends the connection and
  // its threads at once.
  Reference<css::bridge::XBridge> bridge;
  Reference<css::uno::XComponentContext> remote;  // the office's
  Reference<css::frame::XDesktop2> desktop;
  Reference<css::text::XTextDocument> document;
  rtl::Reference<DocumentListener> listener;
  // The body's paragraphs, then those of its notes (`notes`).
  std::vector<Reference<css::text::XTextRange>> paragraphs;
  std::size_t body_paragraphs = 0;
  std::vector<OfficeNote> notes;
  bool notes_walked = false;  // `paragraphs` holds the notes' too
  // The documents of the last ListDocuments, in its order.
  std::vector<Reference<css::text::XTextDocument>> listed;
  pid_t started = 0;

  // Ok when the office answered on the pipe; else why not.
  Status TryConnect() {
    std::string why;
    try {
      const Reference<css::connection::XConnection> connection =
          css::connection::Connector::create(local)->connect("pipe,name=" + FromUtf8(options.pipe_name));
      bridge = css::bridge::BridgeFactory::create(local)->createBridge("", "urp", connection, nullptr);
      remote.set(bridge->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
      desktop = css::frame::Desktop::create(remote);
      return Status::Ok();
    } catch (const css::connection::NoConnectException&) {
      why = msg::kOfficeNoAnswer.str();
    } catch (const css::uno::Exception& e) {
      // An office still starting may answer the pipe before its desktop exists.
      why = OfficeError(e).message();
    }
    DisposeBridge();
    return Status::Error(std::move(why));
  }

  void DisposeBridge() {
    desktop.clear();
    remote.clear();
    const Reference<css::lang::XComponent> component(bridge, UNO_QUERY);
    bridge.clear();
    if (!component.is()) return;
    try {
      component->dispose();
    } catch (const css::uno::Exception&) {
      // A bridge whose office has gone is disposed already.
    }
  }

  // Runs the office with --accept for our pipe, without a shell, in a
  // session of its own so that it outlives us and ignores our terminal.
  Status StartOffice() {
    const std::string program =
        options.office_program.empty() ? std::string(kProgramDir) + "/soffice" : options.office_program;
    std::vector<std::string> args = {program, "--accept=pipe,name=" + options.pipe_name + ";urp;"};
    args.insert(args.end(), options.extra_arguments.begin(), options.extra_arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
      return Status::Error(std::string(msg::kOfficeCannotStart) + Utf8ToCp1251(std::strerror(err)));
    started = pid;
    return Status::Ok();
  }

  void Unbind() {
    paragraphs.clear();
    body_paragraphs = 0;
    notes.clear();
    notes_walked = false;
    if (document.is() && listener.is()) {
      try {
        Reference<css::util::XModifyBroadcaster>(document, UNO_QUERY_THROW)->removeModifyListener(listener.get());
        Reference<css::util::XCloseBroadcaster>(document, UNO_QUERY_THROW)->removeCloseListener(listener.get());
      } catch (const css::uno::Exception&) {
        // A closed document or a lost connection has no listeners left to remove.
      }
    }
    document.clear();
    listener.clear();
  }

  // A disposed bridge means the office went away: the next Connect has to
  // reach it anew.
  void Forget() {
    Unbind();
    DisposeBridge();
  }

  // Walks the bound document; the modification flag is cleared first, so a
  // change made during the walk makes the next read walk again.
  void Walk() {
    listener->changed = false;
    std::vector<Reference<css::text::XTextRange>> found;
    try {
      WalkText(document->getText(), &found);
    } catch (...) {
      listener->changed = true;
      throw;
    }
    paragraphs.swap(found);
    body_paragraphs = paragraphs.size();
    notes.clear();
    notes_walked = false;
  }

  // Walks anew after a change, and the notes too when `paragraph` is one of theirs.
  void WalkFor(int paragraph) {
    if (listener->changed) Walk();
    if (paragraph > static_cast<int>(body_paragraphs)) WalkNotesOnce();
  }

  // Walks the bound document's notes after its body, once per walk of the
  // body: a run that writes only the report never asks for them.
  void WalkNotesOnce() {
    if (listener->changed) Walk();
    if (notes_walked) return;
    std::vector<Reference<css::text::XTextRange>> found;
    std::vector<OfficeNote> found_notes;
    const Reference<css::text::XFootnotesSupplier> footnotes(document, UNO_QUERY);
    if (footnotes.is()) WalkNotes(footnotes->getFootnotes(), "footnote", &found, &found_notes);
    const Reference<css::text::XEndnotesSupplier> endnotes(document, UNO_QUERY);
    if (endnotes.is()) WalkNotes(endnotes->getEndnotes(), "endnote", &found, &found_notes);
    paragraphs.resize(body_paragraphs);
    paragraphs.insert(paragraphs.end(), found.begin(), found.end());
    notes.swap(found_notes);
    notes_walked = true;
  }

  // Binds `doc`, a text document of the connected office.
  Status Bind(const Reference<css::text::XTextDocument>& doc) {
    Unbind();
    if (!desktop.is()) return Status::Error(msg::kOfficeNoAnswer.str());
    try {
      document = doc;
      listener = new DocumentListener;
      Reference<css::util::XModifyBroadcaster>(doc, UNO_QUERY_THROW)->addModifyListener(listener.get());
      Reference<css::util::XCloseBroadcaster>(doc, UNO_QUERY_THROW)->addCloseListener(listener.get());
      Walk();
      return Status::Ok();
    } catch (const css::lang::DisposedException& e) {
      Forget();
      return OfficeError(e);
    } catch (const css::uno::Exception& e) {
      Unbind();
      return OfficeError(e);
    }
  }
};

LibreOffice::LibreOffice(LibreOfficeOptions options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
}

LibreOffice::~LibreOffice() {
  state_->Unbind();
  state_->DisposeBridge();
  // Ends the local side of the connection before the UNO run time unloads.
  const Reference<css::lang::XComponent> local(state_->local, UNO_QUERY);
  state_->local.clear();
  if (local.is()) {
    try {
      local->dispose();
    } catch (const css::uno::Exception&) {
    }
  }
}

pid_t LibreOffice::started_process() const { return state_->started; }

Status LibreOffice::Connect() {
  State& s = *state_;
  // An office started earlier that has ended since is reaped here.
  int status = 0;
  if (s.started != 0 && waitpid(s.started, &status, WNOHANG) == s.started) s.started = 0;
  if (s.desktop.is()) return Status::Ok();
  // The bridge writes to the office's pipe with plain writes: an office that
  // has ended would otherwise end this process with SIGPIPE, where the next
  // call should report the loss. Only the default action is replaced.
  struct sigaction pipe_action {};
  if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL) {
    pipe_action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &pipe_action, nullptr);
  }
  try {
    if (!s.local.is()) {
      // The office's API types are needed on our side of the bridge too.
      rtl::Bootstrap::set("URE_MORE_TYPES", "file://" + FromUtf8(kProgramDir) + "/types/offapi.rdb");
      s.local = cppu::defaultBootstrap_InitialComponentContext("file://" + FromUtf8(kProgramDir) + "/unorc");
    }
    Status connected = s.TryConnect();
    if (connected.ok()) return connected;

    Status started = s.StartOffice();
    if (!started.ok()) return started;
    const auto deadline = std::chrono::steady_clock::now() + s.options.start_timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kPollInterval);
      if (connected = s.TryConnect(); connected.ok()) return connected;
      if (s.started == 0 || waitpid(s.started, &status, WNOHANG) != s.started) continue;
      s.started = 0;
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (code == kRestartRequested) {
        started = s.StartOffice();
        if (!started.ok()) return started;
      } else if (code != 0) {
        // 0: a running office took the request over and listens now.
        if (connected = s.TryConnect(); connected.ok()) return connected;
        return Status::Error(std::string(msg::kOfficeCannotStart) + connected.message());
      }
    }
    return connected;
  } catch (const css::uno::Exception& e) {
    return OfficeError(e);
  }
}

namespace {

// The text documents of the office: the current component first when it is
// one (hidden documents never are), then the other loaded ones in order.
std::vector<Reference<css::text::XTextDocument>> TextDocuments(const Reference<css::frame::XDesktop2>& desktop) {
  std::vector<Reference<css::text::XTextDocument>> out;
  const Reference<css::text::XTextDocument> current(desktop->getCurrentComponent(), UNO_QUERY);
  if (current.is()) out.push_back(current);
  const Reference<css::container::XEnumeration> e = desktop->getComponents()->createEnumeration();
  while (e->hasMoreElements()) {
    const Reference<css::text::XTextDocument> doc(e->nextElement(), UNO_QUERY);
    if (doc.is() && doc != current) out.push_back(doc);
  }
  return out;
}

// The document's file (UTF-8), empty when it was never saved or is no
// local file, and its title as the office shows it.
OfficeDocument Describe(const Reference<css::text::XTextDocument>& doc) {
  OfficeDocument d;
  const Reference<css::frame::XModel> model(doc, UNO_QUERY);
  const rtl::OUString url = model.is() ? model->getURL() : rtl::OUString();
  rtl::OUString path;
  if (url.startsWith("file:") && osl::FileBase::getSystemPathFromFileURL(url, path) == osl::FileBase::E_None)
    d.path = rtl::OUStringToOString(path, RTL_TEXTENCODING_UTF8).getStr();
  const Reference<css::frame::XTitle> title(doc, UNO_QUERY);
  if (title.is()) d.title = rtl::OUStringToOString(title->getTitle(), RTL_TEXTENCODING_UTF8).getStr();
  return d;
}

}  // namespace

Status LibreOffice::ListDocuments(std::vector<OfficeDocument>* documents) {
  State& s = *state_;
  documents->clear();
  s.listed.clear();
  if (!s.desktop.is()) return Status::Error(msg::kOfficeNoAnswer.str());
  try {
    s.listed = TextDocuments(s.desktop);
    for (const auto& doc : s.listed) documents->push_back(Describe(doc));
    return Status::Ok();
  } catch (const css::lang::DisposedException& e) {
    s.listed.clear();
    documents->clear();
    s.Forget();
    return OfficeError(e);
  } catch (const css::uno::Exception& e) {
    s.listed.clear();
    documents->clear();
    return OfficeError(e);
  }
}

Status LibreOffice::BindDocument(std::size_t index) {
  State& s = *state_;
  if (index >= s.listed.size()) {
    s.Unbind();
    return Status::Error(msg::kNoOpenDocument.str());
  }
  return s.Bind(s.listed[index]);
}

Status LibreOffice::BindActiveDocument() {
  State& s = *state_;
  s.Unbind();
  if (!s.desktop.is()) return Status::Error(msg::kOfficeNoAnswer.str());
  try {
    const std::vector<Reference<css::text::XTextDocument>> docs = TextDocuments(s.desktop);
    if (docs.empty()) return Status::Error(msg::kNoOpenDocument.str());
    return s.Bind(docs.front());
  } catch (const css::lang::DisposedException& e) {
    s.Forget();
    return OfficeError(e);
  } catch (const css::uno::Exception& e) {
    return OfficeError(e);
  }
}

namespace {

// Runs `call` on the bound document: first the checks every document call
// makes, then what an office exception means (a disposed bridge is an
// office gone, which is forgotten).
template <typename State, typename Call>
Status OnBoundDocument(State& s, Call call) {
  if (!s.document.is()) return Status::Error(msg::kNoOpenDocument.str());
  if (s.listener->closed) return Status::Error(msg::kDocumentClosed.str());
  try {
    return call();
  } catch (const css::lang::DisposedException& e) {
    s.Forget();
    return OfficeError(e);
  } catch (const css::uno::Exception& e) {
    return OfficeError(e);
  }
}

}  // namespace

Status LibreOffice::ParagraphCount(int* count) {
  State& s = *state_;
  *count = 0;
  return OnBoundDocument(s, [&] {
    if (s.listener->changed) s.Walk();
    *count = static_cast<int>(s.body_paragraphs);
    return Status::Ok();
  });
}

Status LibreOffice::Notes(std::vector<OfficeNote>* notes) {
  State& s = *state_;
  notes->clear();
  return OnBoundDocument(s, [&] {
    s.WalkNotesOnce();
    *notes = s.notes;
    return Status::Ok();
  });
}

Status LibreOffice::ParagraphText(int index, std::u16string* text) {
  State& s = *state_;
  return OnBoundDocument(s, [&] {
    s.WalkFor(index);
    if (index < 1 || static_cast<std::size_t>(index) > s.paragraphs.size())
      return Status::Error(std::string(msg::kNoParagraph) + std::to_string(index));
    *text = WordText(s.paragraphs[static_cast<std::size_t>(index) - 1]->getString());
    return Status::Ok();
  });
}

Status LibreOffice::AddAnnotations(const std::vector<OfficeAnnotation>& annotations, int* added) {
  State& s = *state_;
  *added = 0;
  return OnBoundDocument(s, [&] {
    if (!annotations.empty() && HasView(s.document) && !OfficeShowsComments(s.remote))
      return Status::Error(msg::kOfficeCannotShowComments.str());
    int last = 0;
    for (const OfficeAnnotation& a : annotations) last = std::max(last, a.paragraph);
    s.WalkFor(last);
    // Each change would call our listener back across the pipe and wait for
    // it: it is away meanwhile, and the paragraphs are walked anew after.
    const Reference<css::util::XModifyBroadcaster> broadcaster(s.document, UNO_QUERY_THROW);
    broadcaster->removeModifyListener(s.listener.get());
    Status result;
    try {
      result = office_annotations::Add(s.document, s.paragraphs, annotations, added, s.remote);
    } catch (...) {
      s.listener->changed = true;
      broadcaster->addModifyListener(s.listener.get());
      throw;
    }
    s.listener->changed = true;
    broadcaster->addModifyListener(s.listener.get());
    return result;
  });
}

Status LibreOffice::RemoveOwnAnnotations(int* removed) {
  State& s = *state_;
  *removed = 0;
  return OnBoundDocument(s, [&] {
    office_annotations::RemoveOwn(s.document, removed);
    return Status::Ok();
  });
}

namespace {

// A cursor over the code points [begin, begin + length) of `paragraph`'s text.
Reference<css::text::XTextCursor> SpanCursor(const Reference<css::text::XTextRange>& paragraph, int begin,
                                             int length) {
  const std::vector<int> steps = CursorSteps(paragraph);
  const auto step = [&](int at) {
    return steps[std::min(static_cast<std::size_t>(std::max(at, 0)), steps.size() - 1)];
  };
  const Reference<css::text::XTextCursor> cursor =
      paragraph->getText()->createTextCursorByRange(paragraph->getStart());
  const int from = step(begin);
  GoRight(cursor, from, false);
  GoRight(cursor, step(begin + std::max(length, 0)) - from, true);
  return cursor;
}

}  // namespace

Status LibreOffice::SelectText(int paragraph, int begin, int length) {
  State& s = *state_;
  return OnBoundDocument(s, [&] {
    s.WalkFor(paragraph);
    if (paragraph < 1 || static_cast<std::size_t>(paragraph) > s.paragraphs.size())
      return Status::Error(std::string(msg::kNoParagraph) + std::to_string(paragraph));
    const Reference<css::frame::XModel> model(s.document, UNO_QUERY);
    const Reference<css::view::XSelectionSupplier> view(
        model.is() ? model->getCurrentController() : Reference<css::frame::XController>(), UNO_QUERY);
    if (!view.is()) return Status::Error(msg::kOfficeNoView.str());
    // The view's cursor goes to the selection, and the view scrolls to it.
    const Reference<css::text::XTextRange> range(
        SpanCursor(s.paragraphs[static_cast<std::size_t>(paragraph) - 1], begin, length), UNO_QUERY_THROW);
    view->select(css::uno::Any(range));
    return Status::Ok();
  });
}

Status LibreOffice::ReplaceText(int paragraph, int begin, int length, const std::u16string& text) {
  State& s = *state_;
  return OnBoundDocument(s, [&] {
    s.WalkFor(paragraph);
    if (paragraph < 1 || static_cast<std::size_t>(paragraph) > s.paragraphs.size())
      return Status::Error(std::string(msg::kNoParagraph) + std::to_string(paragraph));
    const Reference<css::text::XTextCursor> cursor =
        SpanCursor(s.paragraphs[static_cast<std::size_t>(paragraph) - 1], begin, length);
    // As with the comments: our listener is away while the text changes,
    // and the paragraphs are walked anew after.
    const Reference<css::util::XModifyBroadcaster> broadcaster(s.document, UNO_QUERY_THROW);
    broadcaster->removeModifyListener(s.listener.get());
    try {
      ControllersLock lock(s.document);  // one step of the document's undo
      cursor->setString(FromUtf16(text));
    } catch (...) {
      s.listener->changed = true;
      broadcaster->addModifyListener(s.listener.get());
      throw;
    }
    s.listener->changed = true;
    broadcaster->addModifyListener(s.listener.get());
    return Status::Ok();
  });
}

namespace office_annotations {

void WalkParagraphs(const Reference<css::text::XText>& text, ParagraphRanges* out) { WalkText(text, out); }

namespace {

// Puts the comments in with a few UNO calls each, from this process.
Status AddOverBridge(const Reference<css::text::XTextDocument>& document, const ParagraphRanges& paragraphs,
                     const std::vector<const OfficeAnnotation*>& order, int* added) {
  const Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY_THROW);
  const rtl::OUString author = FromUtf8(kAnnotationAuthor);
  std::vector<Reference<css::text::XTextCursor>> cursors;
  for (std::size_t first = 0; first < order.size();) {
    std::size_t last = first;
    while (last < order.size() && order[last]->paragraph == order[first]->paragraph) ++last;
    // A comment's anchor character goes into the text: the paragraph's
    // places are all taken first, as cursors, which the office moves along.
    const Reference<css::text::XTextRange>& paragraph = paragraphs[static_cast<std::size_t>(order[first]->paragraph) - 1];
    const Reference<css::text::XText> text = paragraph->getText();
    const Reference<css::text::XTextRange> start = paragraph->getStart();
    const std::vector<int> steps = CursorSteps(paragraph);
    const auto step = [&](int at) { return steps[std::min(static_cast<std::size_t>(std::max(at, 0)), steps.size() - 1)]; };
    cursors.clear();
    for (std::size_t i = first; i < last; ++i) {
      const Reference<css::text::XTextCursor> cursor = text->createTextCursorByRange(start);
      const int begin = step(order[i]->begin);
      GoRight(cursor, begin, false);
      GoRight(cursor, step(order[i]->begin + order[i]->length) - begin, true);
      cursors.push_back(cursor);
    }
    for (std::size_t i = first; i < last; ++i) {
      const Reference<css::beans::XPropertySet> field(factory->createInstance(kAnnotationService), UNO_QUERY_THROW);
      field->setPropertyValue("Author", css::uno::Any(author));
      field->setPropertyValue("Initials", css::uno::Any(author));
      field->setPropertyValue("Content", css::uno::Any(FromUtf16(order[i]->text)));
      text->insertTextContent(
          Reference<css::text::XTextRange>(static_cast<css::text::XTextRange*>(cursors[i - first].get())),
          Reference<css::text::XTextContent>(field, UNO_QUERY_THROW), true);
      ++*added;
    }
    first = last;
  }
  return Status::Ok();
}

// The same as AddOverBridge and CursorSteps, in the office's Basic
// (comments.bas): run there, a comment costs no round trips over the pipe
// (about twenty each otherwise). AddComments answers the number added and
// an error text.
constexpr char kCommentsLibrary[] = "LumekComments";
constexpr char kCommentsScript[] =
    "vnd.sun.star.script:LumekComments.Comments.AddComments?language=Basic&location=application";

// The program's script library among the office's own, only while the
// comments go in: removed again whatever happens.
class ScriptLibrary {
 public:
  explicit ScriptLibrary(Reference<css::script::XLibraryContainer> libraries) : libraries_(std::move(libraries)) {}
  ~ScriptLibrary() {
    try {
      if (added_) libraries_->removeLibrary(kCommentsLibrary);
    } catch (const css::uno::Exception&) {
      // The office went away meanwhile.
    }
  }
  ScriptLibrary(const ScriptLibrary&) = delete;
  ScriptLibrary& operator=(const ScriptLibrary&) = delete;

  // Puts the library in. False when a library of its name is the user's:
  // it stays as it is. One that a run which died left behind is replaced.
  bool Add() {
    if (libraries_->hasByName(kCommentsLibrary)) {
      if (!LeftByAnEarlierRun()) return false;
      libraries_->removeLibrary(kCommentsLibrary);
    }
    const Reference<css::container::XNameContainer> modules(libraries_->createLibrary(kCommentsLibrary),
                                                            UNO_QUERY_THROW);
    added_ = true;
    modules->insertByName("Comments", css::uno::Any(FromUtf8(office_basic::kComments)));
    return true;
  }

 private:
  // One module, "Comments", that defines AddComments.
  bool LeftByAnEarlierRun() {
    libraries_->loadLibrary(kCommentsLibrary);
    const Reference<css::container::XNameAccess> modules(libraries_->getByName(kCommentsLibrary), UNO_QUERY);
    if (!modules.is()) return false;
    const css::uno::Sequence<rtl::OUString> names = modules->getElementNames();
    rtl::OUString source;
    return names.getLength() == 1 && names[0] == "Comments" && (modules->getByName("Comments") >>= source) &&
           source.indexOf("Function AddComments(") >= 0;
  }

  Reference<css::script::XLibraryContainer> libraries_;
  bool added_ = false;
};

// Whether the office's administrator switched macros off. The office runs
// a script from its own libraries even then; ours respects the setting.
bool MacrosSwitchedOff(const Reference<css::uno::XComponentContext>& office) {
  const Reference<css::lang::XMultiServiceFactory> configuration(
      office->getServiceManager()->createInstanceWithContext("com.sun.star.configuration.ConfigurationProvider",
                                                             office),
      UNO_QUERY);
  if (!configuration.is()) return false;
  css::beans::PropertyValue path;
  path.Name = "nodepath";
  path.Value <<= rtl::OUString("/org.openoffice.Office.Common/Security/Scripting");
  css::uno::Sequence<css::uno::Any> arguments(1);
  arguments.getArray()[0] <<= path;
  const Reference<css::container::XNameAccess> scripting(
      configuration->createInstanceWithArguments("com.sun.star.configuration.ConfigurationAccess", arguments),
      UNO_QUERY);
  bool off = false;
  return scripting.is() && (scripting->getByName("DisableMacrosExecution") >>= off) && off;
}

// Runs the Basic above in the office. False when it cannot or should not
// run there (no Basic, macros switched off, the library's name taken by
// the user's own): nothing was added then. Otherwise
// *result tells how the insertion went.
bool AddInOffice(const Reference<css::uno::XComponentContext>& office,
                 const Reference<css::text::XTextDocument>& document, const ParagraphRanges& paragraphs,
                 const std::vector<const OfficeAnnotation*>& order, int* added, Status* result) {
  std::vector<Reference<css::text::XTextRange>> groups;
  std::vector<sal_Int32> group_ends, begins, ends;
  std::vector<rtl::OUString> texts;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || order[i]->paragraph != order[i - 1]->paragraph)
      groups.push_back(paragraphs[static_cast<std::size_t>(order[i]->paragraph) - 1]);
    if (i + 1 == order.size() || order[i + 1]->paragraph != order[i]->paragraph)
      group_ends.push_back(static_cast<sal_Int32>(i + 1));
    begins.push_back(order[i]->begin);
    ends.push_back(order[i]->begin + order[i]->length);
    texts.push_back(FromUtf16(order[i]->text));
  }
  css::uno::Any answer;
  bool invoking = false;
  try {
    const Reference<css::script::XLibraryContainer> libraries(
        office->getServiceManager()->createInstanceWithContext("com.sun.star.script.ApplicationScriptLibraryContainer",
                                                               office),
        UNO_QUERY);
    const Reference<css::script::provider::XScriptProviderSupplier> scripts(document, UNO_QUERY);
    if (!libraries.is() || !scripts.is() || MacrosSwitchedOff(office)) return false;
    ScriptLibrary library(libraries);
    if (!library.Add()) return false;
    const Reference<css::script::provider::XScript> script =
        scripts->getScriptProvider()->getScript(FromUtf8(kCommentsScript));
    const css::uno::Any values[] = {
        css::uno::Any(document),
        css::uno::Any(css::uno::Sequence<Reference<css::text::XTextRange>>(groups.data(), static_cast<sal_Int32>(groups.size()))),
        css::uno::Any(css::uno::Sequence<sal_Int32>(group_ends.data(), static_cast<sal_Int32>(group_ends.size()))),
        css::uno::Any(css::uno::Sequence<sal_Int32>(begins.data(), static_cast<sal_Int32>(begins.size()))),
        css::uno::Any(css::uno::Sequence<sal_Int32>(ends.data(), static_cast<sal_Int32>(ends.size()))),
        css::uno::Any(css::uno::Sequence<rtl::OUString>(texts.data(), static_cast<sal_Int32>(texts.size()))),
        css::uno::Any(FromUtf8(kAnnotationAuthor))};
    const css::uno::Sequence<css::uno::Any> arguments(values, static_cast<sal_Int32>(std::size(values)));
    css::uno::Sequence<sal_Int16> out_index;
    css::uno::Sequence<css::uno::Any> out;
    invoking = true;
    answer = script->invoke(arguments, out_index, out);
  } catch (const css::lang::DisposedException&) {
    throw;  // the office went away
  } catch (const css::uno::RuntimeException&) {
    // Only before the call is it sure that nothing was added.
    if (invoking) throw;
    return false;
  } catch (const css::uno::Exception&) {
    // The script could not run (security, no Basic): the script catches
    // its own errors once it runs, so nothing was added.
    return false;
  }
  css::uno::Sequence<css::uno::Any> parts;
  sal_Int32 count = 0;
  rtl::OUString error;
  if (!(answer >>= parts) || parts.getLength() != 2 || !(parts[0] >>= count) || !(parts[1] >>= error)) {
    *result = Status::Error(msg::kOfficeNoAnswer.str());
    return true;
  }
  *added = count;
  *result = error.isEmpty() ? Status::Ok() : Status::Error(std::string(msg::kOfficeError) + ToCp1251(error));
  return true;
}

}  // namespace

Status Add(const Reference<css::text::XTextDocument>& document, const ParagraphRanges& paragraphs,
           const std::vector<OfficeAnnotation>& annotations, int* added,
           const Reference<css::uno::XComponentContext>& office, bool* in_office) {
  *added = 0;
  if (in_office != nullptr) *in_office = false;
  std::vector<const OfficeAnnotation*> order;
  for (const OfficeAnnotation& a : annotations) {
    if (a.paragraph < 1 || static_cast<std::size_t>(a.paragraph) > paragraphs.size())
      return Status::Error(std::string(msg::kNoParagraph) + std::to_string(a.paragraph));
    order.push_back(&a);
  }
  // Each paragraph from its end backwards.
  std::stable_sort(order.begin(), order.end(), [](const OfficeAnnotation* x, const OfficeAnnotation* y) {
    if (x->paragraph != y->paragraph) return x->paragraph < y->paragraph;
    return x->begin > y->begin;
  });
  if (order.empty()) return Status::Ok();
  ControllersLock lock(document);
  Status result;
  if (office.is() && AddInOffice(office, document, paragraphs, order, added, &result)) {
    if (in_office != nullptr) *in_office = true;
    return result;
  }
  return AddOverBridge(document, paragraphs, order, added);
}

void RemoveOwn(const Reference<css::text::XTextDocument>& document, int* removed) {
  *removed = 0;
  const rtl::OUString author = FromUtf8(kAnnotationAuthor);
  std::vector<Reference<css::text::XTextContent>> own;
  const Reference<css::container::XEnumeration> e =
      Reference<css::text::XTextFieldsSupplier>(document, UNO_QUERY_THROW)->getTextFields()->createEnumeration();
  while (e->hasMoreElements()) {
    const Reference<css::lang::XServiceInfo> info(e->nextElement(), UNO_QUERY);
    if (!info.is() || !info->supportsService(kAnnotationService)) continue;
    const Reference<css::beans::XPropertySet> field(info, UNO_QUERY_THROW);
    rtl::OUString value;
    if (!(field->getPropertyValue("Author") >>= value) || value != author) continue;
    if (!(field->getPropertyValue("Initials") >>= value) || value != author) continue;
    own.emplace_back(info, UNO_QUERY_THROW);
  }
  ControllersLock lock(document);
  for (const Reference<css::text::XTextContent>& field : own) {
    field->getAnchor()->getText()->removeTextContent(field);
    ++*removed;
  }
}

}  // namespace office_annotations

}  // namespace lumek
