// The review window under the offscreen platform: stepping and its title,
// the filter, fixes written to a text file, accepting and ignoring, undo,
// a save refused after an outside change, a restored review; and the main
// window's ways into it (after a run, "Находки…", --review FILE.jsonl).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWheelEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QDialog>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <QImage>
#include <QScrollArea>
#include <memory>

#include "front/review.h"
#include "front/source_digest.h"
#include "run/document_file.h"
#include "tests/document_fixture.h"
#include "tests/fake_office_app.h"
#include "tests/test_util.h"
#include "ui/desktop.h"
#include "ui/accept_list_dialog.h"
#include "ui/main_window.h"
#include "ui/review_window.h"
#include "ui/scan_view.h"

namespace lumek {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Looks through the whole widget tree below w for a child with this object name and this type. A
// missing control ends the run through qFatal, because QVERIFY can't be used in a function that
// returns a value and callers dereference the result at once.
template <typename T>
T* Find(QWidget* w, const char* name) {
  T* child = w->findChild<T*>(QLatin1String(name));
  if (child == nullptr) qFatal("no control %s", name);
  return child;
}

// Builds a finding the way a checker would report it. The length is counted in code points, not
// UTF-8 bytes, so «тпм» gives 3 and not 6; columns and replacement places in these tests count the
// same way, from 1. The message is just the kind's id, since no test reads it.
front::ReviewItem Item(std::int64_t line, int column, const char* kind, const char* fragment,
                       std::vector<front::ReviewReplacement> replacements = {}) {
  front::ReviewItem item;
  item.line = line;
  item.column = column;
  item.length = static_cast<int>(front::Utf8ToCodePoints(fragment).size());
  item.kind_id = kind;
  item.kind = KindFromId(kind);
  item.fragment = fragment;
  item.message = kind;
  item.replacements = std::move(replacements);
  return item;
}

// Stands in for the desktop so that no test stops at a system dialog: choosing a file gives an
// empty name, a question is answered with cancel, opening a file reports success. Messages and
// errors are collected, which lets a test assert that errors stayed empty. It is handed to TfmMain
// by pointer, so declare it before the window.
class QuietDesktop : public Desktop {
 public:
  QString ChooseFile(QWidget*, const QString&) override { return {}; }
  bool AskOkCancel(QWidget*, const QString&, const QString&) override { return false; }
  void ShowMessage(QWidget*, const QString&, const QString& text) override { messages << text; }
  void ShowError(QWidget*, const QString&, const QString& text) override { errors << text; }
  void OpenUrl(const QUrl&) override {}
  bool OpenFile(const QString&) override { return true; }
  OfficeApp* WordApp() override { return word; }
  QStringList messages, errors;
  // Not owned. While it is null, WordApp() gives the main window no office at all; a test that
  // needs one points it at a FakeOfficeApp declared earlier, so that the office outlives both.
  OfficeApp* word = nullptr;
};

}  // namespace

// Drives the review window in two ways. Open() writes a small text file and builds a window on it
// directly, with findings made by Item(); the tests of the main window instead fill a data folder,
// start TfmMain on a QuietDesktop and take the window from Review(). Keys are sent where the
// shortcut or the focus is what is being tested, otherwise the window's methods are called.
// Results are read back from the title, the review's model, the status text and the bytes on disk.
class ReviewWindowTest : public QObject {
  Q_OBJECT

 private:
  // A text file in Windows-1251 with CR LF and a review of its findings.
  std::unique_ptr<ReviewWindow> Open(const std::string& utf8_text, std::vector<front::ReviewItem> items) {
    // A new folder for every call keeps a saved review state, an accept list or a backup of one
    // test from being picked up by another. folder_, path_ and bytes_ stay set after the call, so
    // a test can compare the file with what was written.
    folder_ = test::MakeTempFolder();
    path_ = folder_ + "t.txt";
    bytes_ = test::W(utf8_text);
    test::WriteFile(path_, bytes_);
    ReviewSetup setup;
    setup.source.file = "t.txt";
    setup.source.path = path_;
    // The digest is taken from the very bytes just written, so the window sees an unchanged
    // source. saveIsRefusedAfterAnOutsideChange relies on this by rewriting the file afterwards.
    setup.source.sha256 = front::Sha256Hex(bytes_);
    setup.source.items = std::move(items);
    // Reads the file back, so it has to follow WriteFile.
    front::ReadSourceLines(path_, TextEncoding::kAuto, &setup.lines);
    setup.text_file = true;
    setup.accept_file = folder_ + "accept.txt";
    setup.state_path = folder_ + "state/review.json";
    setup.recheck = recheck_;
    // Comes last, so that adjust_ can override anything set above, such as text_file.
    if (adjust_) adjust_(&setup);
    auto w = std::make_unique<ReviewWindow>(std::move(setup));
    w->show();
    // Shortcuts and focus need an active window, and Key() sends to the widget with the focus. A
    // window that fails to become active gives just a warning here; the key presses that follow
    // would then be the ones to fail.
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get())) qWarning("the review window is not active");
    return w;
  }
  // keyClick delivers straight to the widget it is given, so the key must go to the focused one to
  // act as it would for a user: Return applies the first replacement in the list, but the typed
  // text in HandEdit. The window itself is the target when nothing has the focus.
  void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : w,
                    static_cast<Qt::Key>(key), modifiers);
  }
  // The places match kText and must change with it: in «Мы были тпм вчера» the word «тпм» starts
  // at column 9. The first finding offers two replacements, the whole word (column 1, length 6) or
  // just the digit (column 3, length 1); «Тпм» and «и и» offer none, so they can be fixed by hand
  // only. «тпм» and «Тпм» differ in case yet make up one series.
  std::vector<front::ReviewItem> Sample() {
    return {Item(1, 3, "digit-inside-word", "0", {{1, 6, "Ивонов"}, {3, 1, "о"}}),
            Item(2, 9, "dictionary-main", "тпм", {{9, 3, "тем"}}), Item(3, 1, "dictionary-main", "Тпм"),
            Item(3, 5, "repeat", "и и")};
  }
  const char* kText = "Ив0нов пришёл\r\nМы были тпм вчера\r\nТпм и и дом\r\n";
  std::string folder_, path_, bytes_;
  // Both hooks often capture a test's locals by reference. Declare those locals before the window
  // that Open() returns, since the window keeps its copy of recheck_ for its whole life.
  std::function<std::vector<front::ReviewItem>(const std::string&)> recheck_;
  std::function<void(ReviewSetup*)> adjust_;  // changes Open's setup before the window is made

 private slots:
  // Qt Test calls init before each test function. Clearing the hooks here keeps a lambda that
  // refers to the locals of a finished test from reaching the next window.
  void init() {
    recheck_ = nullptr;
    adjust_ = nullptr;
  }

  void stepsWithTheKeysAndTheTitleCounts() {
    auto w = Open(kText, Sample());
    // By place, series together: the «тпм» series (lines 2 and 3) after line 1.
    QCOMPARE(w->windowTitle(), Q("ЛУМЕК — находка 1 из 4"));
    QVERIFY(Find<QTextBrowser>(w.get(), "Context")->toPlainText().contains(Q("Ив0нов пришёл")));
    Key(w.get(), Qt::Key_F8);
    QCOMPARE(w->windowTitle(), Q("ЛУМЕК — находка 2 из 4"));
    QCOMPARE(w->review().current()->line, 2);
    Key(w.get(), Qt::Key_F8);
    QCOMPARE(w->review().current()->fragment, std::string("Тпм"));
    Key(w.get(), Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(w->review().current()->line, 2);
    Key(w.get(), Qt::Key_F8, Qt::ControlModifier);  // the next series
    QCOMPARE(w->review().current()->kind_id, std::string("repeat"));
    Key(w.get(), Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->review().current()->fragment, std::string("тпм"));
    // The arrows move in the list as well.
    Find<QTreeView>(w.get(), "Findings")->setFocus();
    Key(w.get(), Qt::Key_Up);  // the series' own row stands for its first finding
    QCOMPARE(w->review().current()->line, 2);
    Key(w.get(), Qt::Key_Up);
    QCOMPARE(w->review().current()->line, 1);
    // The neighbours are shown, the finding's line among them.
    Key(w.get(), Qt::Key_F8);
    const QString context = Find<QTextBrowser>(w.get(), "Context")->toPlainText();
    QVERIFY(context.contains(Q("Ив0нов")) && context.contains(Q("тпм вчера")) && context.contains(Q("Тпм и и")));
  }

  void filterByKindAndText() {
    auto w = Open(kText, Sample());
    auto* kinds = Find<QComboBox>(w.get(), "KindFilter");
    kinds->setCurrentIndex(kinds->findData(Q("dictionary-main")));
    QCOMPARE(w->windowTitle(), Q("ЛУМЕК — находка 1 из 2"));
    // The upper-case filter has to keep both «тпм» and «Тпм», which shows that the match ignores
    // case.
    Find<QLineEdit>(w.get(), "TextFilter")->setText(Q("ТПМ"));
    QCOMPARE(w->review().shown(), 2u);
    kinds->setCurrentIndex(0);
    Find<QLineEdit>(w.get(), "TextFilter")->setText(Q("и и"));
    QCOMPARE(w->windowTitle(), Q("ЛУМЕК — находка 1 из 1"));
    // Another order must not lose the finding the user is on, nor the filter that leaves it alone
    // in the list.
    Find<QComboBox>(w.get(), "Order")->setCurrentIndex(1);
    QCOMPARE(w->review().current()->kind_id, std::string("repeat"));
  }

  // Takes one fix by Alt and a digit, one by Return in the list and one typed by hand, then saves.
  // The three lines change in memory first; the file keeps its old bytes until Ctrl+S, which also
  // leaves those bytes in the backup with «~» after the name.
  void fixesGoToTheFileOnSaveOnly() {
    int rechecked = 0;
    recheck_ = [&](const std::string& line) {
      ++rechecked;
      // The line as fixed is checked again: what it finds joins the list.
      if (line == "Мы были тем вчера") return std::vector<front::ReviewItem>{Item(0, 1, "repeat", "Мы")};
      return std::vector<front::ReviewItem>{};
    };
    auto w = Open(kText, Sample());
    Key(w.get(), Qt::Key_2, Qt::AltModifier);  // the second replacement: only the 0
    QCOMPARE(test::ReadFile(path_), bytes_);   // not yet written
    QCOMPARE(w->review().shown(), 3u);
    QCOMPARE(w->review().current()->line, 2);
    Find<QTreeView>(w.get(), "Findings")->setFocus();
    Key(w.get(), Qt::Key_Return);  // the first replacement of «тпм»
    // One check per fixed line so far: «Ивонов пришёл», which finds nothing, and «Мы были тем
    // вчера», which adds «Мы». Hence three findings: four, less two fixed, plus one new.
    QCOMPARE(rechecked, 2);
    // The fixed line's new finding first (by place), then «Тпм» and «и и».
    QCOMPARE(w->windowTitle(), Q("ЛУМЕК — находка 1 из 3"));
    QCOMPARE(w->review().current()->fragment, std::string("Мы"));
    Key(w.get(), Qt::Key_F8);
    // By hand: F2, the text, Enter.
    Key(w.get(), Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), Find<QLineEdit>(w.get(), "HandEdit"));
    Find<QLineEdit>(w.get(), "HandEdit")->setText(Q("Тем"));
    Key(w.get(), Qt::Key_Return);
    Key(w.get(), Qt::Key_S, Qt::ControlModifier);
    // The findings «Мы» and «и и» are still open at this point; saving writes the fixes made and
    // doesn't wait for the rest. The encoding and the CR LF line ends come through unchanged.
    QCOMPARE(test::ReadFile(path_), test::W("Ивонов пришёл\r\nМы были тем вчера\r\nТем и и дом\r\n"));
    QCOMPARE(test::ReadFile(path_ + "~"), bytes_);
    QVERIFY2(w->StatusText().contains(Q("Сохранено исправлений: 3")), qPrintable(w->StatusText()));
  }

  void aParagraphWithTheFragmentTwiceIsFixedAtTheFindingsPlace() {
    // «кот» stands at columns 1 and 7 and the finding names 7. A fix that searched the line for
    // the fragment would change the first word and give «кит и кот».
    auto w = Open("кот и кот\r\n", {Item(1, 7, "dictionary-main", "кот", {{7, 3, "кит"}})});
    Find<QCheckBox>(w.get(), "KeepBackup")->setChecked(false);
    w->ApplyReplacement(0);
    w->Save();
    QCOMPARE(test::ReadFile(path_), test::W("кот и кит\r\n"));
    QVERIFY(!QFile::exists(QString::fromStdString(path_ + "~")));
  }

  void aPageFilesFixesGoToTheWriterOfItsCopy() {
    front::LineEdits written;
    std::string digest;
    // Makes the window treat the source as a page file: text_file is off and a writer is supplied
    // instead. The fake writer notes the edits and the digest it gets and reports a copy's name
    // without writing anything. Both variables it fills are declared ahead of the window.
    adjust_ = [&](ReviewSetup* setup) {
      setup->text_file = false;
      setup->save_page_copy = [&](const std::string& path, const front::LineEdits& edits, const std::string& sha256,
                                  std::string* copy) {
        written = edits;
        digest = sha256;
        *copy = path + ".fixed";
        return Status::Ok();
      };
    };
    auto w = Open(kText, Sample());
    QVERIFY(Find<QPushButton>(w.get(), "Save")->isEnabled());
    w->ApplyReplacement(1);  // the 0 of «Ив0нов» becomes о
    w->Save();
    QCOMPARE(test::ReadFile(path_), bytes_);  // the page file itself is never written
    const front::LineEdits expected = {{1, {front::TextEdit{3, 1, "0", "о"}}}};
    QVERIFY(written == expected);
    QCOMPARE(digest, front::Sha256Hex(bytes_));
    QVERIFY2(w->StatusText().contains(QString::fromStdString(path_ + ".fixed")), qPrintable(w->StatusText()));
  }

  void aPageFilesReviewFromItsJsonSavesACorrectedCopyBesideIt() {
    const std::string data = test::MakeTempFolder();
    const std::string page = data + "p.xml";
    const std::string original =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\"><Layout>\n"
        "<Page ID=\"p1\" PHYSICAL_IMG_NR=\"1\" WIDTH=\"400\" HEIGHT=\"100\"><PrintSpace>\n"
        "<TextBlock ID=\"b1\"><TextLine ID=\"l1\">\n"
        "<String ID=\"s1\" CONTENT=\"Ив0нов\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"60\" HEIGHT=\"20\" WC=\"0.9\"/><SP/>\n"
        "<String ID=\"s2\" CONTENT=\"пришёл\" HPOS=\"80\" VPOS=\"10\" WIDTH=\"60\" HEIGHT=\"20\" WC=\"0.95\"/>\n"
        "</TextLine></TextBlock></PrintSpace></Page></Layout></alto>\n";
    test::WriteFile(page, original);
    std::string out;
    // LUMEK_CLI is joined to its neighbours by literal concatenation, so the build must define it
    // as a quoted string. The command runs inside the data folder, which is why the files are
    // given by bare names and the json refers to p.xml in the same way.
    QCOMPARE(test::RunCommand(std::string("cd ") + test::Quote(data) + " && " LUMEK_CLI
                                  " check --quiet --format json --output p.jsonl p.xml",
                              &out),
             0);
    test::WriteFile(data + "lumek.ini", "[Main]\r\nrbTXT=1\r\n");
    QuietDesktop desktop;
    StartupValues s;
    s.program_folder = LUMEK_ARTEFACT_DIR "/bin/";
    s.data_folder = data;
    s.file_version = "2.31.0.38";
    s.arguments = {Q("--review"), QString::fromStdString(data + "p.jsonl")};
    TfmMain w(s, &desktop);
    // The review given on the command line may open after the constructor has returned, so the
    // test polls while events are processed instead of checking once.
    QTRY_VERIFY(w.Review() != nullptr);
    ReviewWindow* review = w.Review();
    QVERIFY(Find<QPushButton>(review, "Save")->isEnabled());
    // No backup of the page file is offered: it is never written.
    QVERIFY(!Find<QCheckBox>(review, "KeepBackup")->isVisibleTo(review));
    QVERIFY2(Find<QPushButton>(review, "Save")->toolTip().contains(Q("p.corrected.xml")),
             qPrintable(Find<QPushButton>(review, "Save")->toolTip()));
    // The fragment carries a letter on either side of the digit, so the hand edit has to give all
    // three: «вон» in place of «в0н» turns «Ив0нов» into «Ивонов».
    QCOMPARE(review->review().current()->fragment, std::string("в0н"));
    Find<QLineEdit>(review, "HandEdit")->setText(Q("вон"));
    review->ApplyHandEdit();
    review->Save();
    QVERIFY2(review->StatusText().contains(Q("p.corrected.xml")), qPrintable(review->StatusText()));
    QCOMPARE(test::ReadFile(page), original);
    const std::string copy = test::ReadFile(data + "p.corrected.xml");
    QVERIFY2(copy.find("CONTENT=\"Иванов\"") == std::string::npos, copy.c_str());
    // The corrected word must keep its id and its box, since the copy still describes the same
    // scan. The checks after it look for the CS mark set to true and for the second word left as
    // it was.
    QVERIFY2(copy.find("<String ID=\"s1\" CONTENT=\"Ивонов\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"60\" HEIGHT=\"20\"") !=
                 std::string::npos,
             copy.c_str());
    QVERIFY2(copy.find("CS=\"true\"") != std::string::npos, copy.c_str());
    QVERIFY2(copy.find("CONTENT=\"пришёл\" HPOS=\"80\"") != std::string::npos, copy.c_str());
    QVERIFY(desktop.errors.isEmpty());
  }

  void aBooksReviewFromItsJsonSavesACorrectedCopyOfTheFixedPageFileOnly() {
    const std::string data = test::MakeTempFolder();
    // CONTENT is put last in each String on purpose: the CS attribute then lands directly after
    // it, and the whole expected copy can be made below with a single replacement and compared
    // byte for byte.
    const auto page = [](const std::string& first, const std::string& second) {
      return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\"><Layout>\n"
             "<Page ID=\"p1\" PHYSICAL_IMG_NR=\"1\" WIDTH=\"400\" HEIGHT=\"100\"><PrintSpace>\n"
             "<TextBlock ID=\"b1\"><TextLine ID=\"l1\">\n"
             "<String ID=\"s1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"60\" HEIGHT=\"20\" CONTENT=\"" + first + "\"/><SP/>\n"
             "<String ID=\"s2\" HPOS=\"80\" VPOS=\"10\" WIDTH=\"60\" HEIGHT=\"20\" CONTENT=\"" + second + "\"/>\n"
             "</TextLine></TextBlock></PrintSpace></Page></Layout></alto>\n";
    };
    const std::string p1 = page("Ив0нов", "пришёл"), p2 = page("Петр0в", "ушёл");
    test::WriteFile(data + "p1.xml", p1);
    test::WriteFile(data + "p2.xml", p2);
    std::string out;
    QCOMPARE(test::RunCommand(std::string("cd ") + test::Quote(data) + " && " LUMEK_CLI
                                  " check --quiet --book --format json --output book.jsonl p1.xml p2.xml",
                              &out),
             0);
    test::WriteFile(data + "lumek.ini", "[Main]\r\nrbTXT=1\r\n");
    QuietDesktop desktop;
    StartupValues s;
    s.program_folder = LUMEK_ARTEFACT_DIR "/bin/";
    s.data_folder = data;
    s.file_version = "2.31.0.38";
    s.arguments = {Q("--review"), QString::fromStdString(data + "book.jsonl")};
    TfmMain w(s, &desktop);
    QTRY_VERIFY(w.Review() != nullptr);
    ReviewWindow* review = w.Review();
    QVERIFY(Find<QPushButton>(review, "Save")->isEnabled());
    QVERIFY(!Find<QCheckBox>(review, "KeepBackup")->isVisibleTo(review));
    review->NextFinding();
    QCOMPARE(review->review().current()->fragment, std::string("р0в"));
    QCOMPARE(review->review().current()->line, std::int64_t{2});
    // The context is the book's second line, read from the second page file.
    QVERIFY2(Find<QTextBrowser>(review, "Context")->toPlainText().contains(Q("Петр0в ушёл")),
             qPrintable(Find<QTextBrowser>(review, "Context")->toPlainText()));
    Find<QLineEdit>(review, "HandEdit")->setText(Q("ров"));
    review->ApplyHandEdit();
    review->Save();
    QVERIFY2(review->StatusText().contains(Q("p2.corrected.xml")), qPrintable(review->StatusText()));
    QVERIFY2(!review->StatusText().contains(Q("p1.corrected.xml")), qPrintable(review->StatusText()));
    QCOMPARE(test::ReadFile(data + "p1.xml"), p1);
    QCOMPARE(test::ReadFile(data + "p2.xml"), p2);
    // The finding in p1.xml was left unfixed, so no copy of that page may appear: copies are made
    // for page files with fixes, not for the whole book.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(data + "p1.corrected.xml")));
    std::string want = p2;
    want.replace(want.find("\"Петр0в\""), std::string("\"Петр0в\"").size(), "\"Петров\" CS=\"true\"");
    QCOMPARE(test::ReadFile(data + "p2.corrected.xml"), want);
    QVERIFY(desktop.errors.isEmpty());

    // A page file other than the first changed since the check: the review
    // says so and takes no fix; checking the book again is lumek-cli's.
    review->close();
    // One extra line end is enough, because the change is told by the file's content and not by
    // its findings.
    test::WriteFile(data + "p2.xml", p2 + "\n");
    TfmMain again(s, &desktop);
    QTRY_VERIFY(again.Review() != nullptr);
    QVERIFY(Find<QLabel>(again.Review(), "SourceChanged")->isVisibleTo(again.Review()));
    QVERIFY(!Find<QPushButton>(again.Review(), "Rerun")->isVisibleTo(again.Review()));
  }

  void aDocumentsFixesGoToACorrectedCopy() {
    folder_ = test::MakeTempFolder();
    path_ = folder_ + "d.docx";
    const std::string original = test::MakeDocx(
        test::DocxDocumentXml("<w:p><w:r><w:t>Заголовок</w:t></w:r></w:p><w:p><w:r><w:t>Дом был в 19130 году.</w:t></w:r></w:p>"));
    test::WriteFile(path_, original);
    ReviewSetup setup;
    setup.source.path = path_;
    setup.source.sha256 = front::Sha256Hex(original);
    // The line is the paragraph's number, counted from 1: the heading is 1 and «Дом был в 19130
    // году.» is 2, with the year at column 11. The copy read back below keeps its paragraphs in a
    // vector, so the same paragraph is at(1) there.
    setup.source.items = {Item(2, 11, "year-range", "19130", {{11, 5, "1913"}})};
    QVERIFY(front::ReadSourceLines(path_, TextEncoding::kAuto, &setup.lines).ok());
    setup.document_copy = true;
    // The window isn't shown here. ApplyReplacement and Save are called directly and need neither
    // focus nor activation.
    ReviewWindow w(std::move(setup));
    w.ApplyReplacement(0);
    w.Save();
    QVERIFY2(w.StatusText().contains(Q("d-исправлено.docx")), qPrintable(w.StatusText()));
    QCOMPARE(test::ReadFile(path_), original);
    const DocumentParagraphs copy = ReadDocumentFile(folder_ + "d-исправлено.docx", DocumentFormat::kDocx);
    QVERIFY(copy.ok());
    QCOMPARE(copy.as_read.at(1), std::string("Дом был в 1913 году."));
  }

  // Shrinks the list by the three ways of setting findings aside, then undoes them. Accepting
  // «тпм» takes its series of two (4 to 2), Delete ignores one finding (2 to 1), Shift+Delete a
  // series, here of one (1 to 0).
  void acceptIgnoreAndUndo() {
    auto w = Open(kText, Sample());
    Key(w.get(), Qt::Key_F8);  // «тпм»
    Key(w.get(), Qt::Key_F6);
    QCOMPARE(test::ReadFile(folder_ + "accept.txt"), std::string("\xF2\xEF\xEC\r\n"));  // «тпм», Windows-1251
    QCOMPARE(w->review().shown(), 2u);  // the whole series left
    Find<QTreeView>(w.get(), "Findings")->setFocus();
    Key(w.get(), Qt::Key_Delete);
    QCOMPARE(w->review().shown(), 1u);
    Key(w.get(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(w->review().shown(), 0u);
    QCOMPARE(w->windowTitle(), Q("ЛУМЕК — находок нет"));
    // Each undo reverses one action and not one finding: the third brings back both findings of
    // the accepted series at once, hence the jump from 2 to 4.
    for (std::size_t shown : {1u, 2u, 4u}) {
      Key(w.get(), Qt::Key_Z, Qt::ControlModifier);
      QCOMPARE(w->review().shown(), shown);
    }
    // A fix is undone in the text as well.
    Key(w.get(), Qt::Key_F8, Qt::ShiftModifier);
    w->ApplyReplacement(1);
    std::string line;
    QVERIFY(w->text().Current(1, &line) && line == "Ивонов пришёл");
    Key(w.get(), Qt::Key_Z, Qt::ControlModifier);
    // An undone fix must leave no edit behind at all, not an edit that happens to restore the old
    // text.
    QVERIFY(w->text().empty());
    QCOMPARE(w->review().shown(), 4u);
  }

  // The fix was made against the checked text, and its column would point at something else in the
  // new one. The save therefore has to compare the file with the digest, say so and leave the
  // outside version on the disk.
  void saveIsRefusedAfterAnOutsideChange() {
    auto w = Open(kText, Sample());
    w->ApplyReplacement(1);
    const std::string outside = test::W("Иванов пришёл\r\n");
    test::WriteFile(path_, outside);
    Key(w.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(w->StatusText().contains(Q("Файл изменился после проверки")), qPrintable(w->StatusText()));
    QCOMPARE(test::ReadFile(path_), outside);
  }

  void theSameTextReviewedAgainIsRestored() {
    std::string state;
    {
      auto w = Open(kText, Sample());
      w->IgnoreFinding();  // line 1
      Key(w.get(), Qt::Key_F8);  // «Тпм» on line 3
      state = folder_;
      w->close();
    }
    ReviewSetup setup;
    setup.source.path = path_;
    setup.source.sha256 = front::Sha256Hex(bytes_);
    setup.source.items = Sample();
    front::ReadSourceLines(path_, TextEncoding::kAuto, &setup.lines);
    setup.text_file = true;
    setup.state_path = state + "state/review.json";
    ReviewWindow again(setup);
    QCOMPARE(again.review().shown(), 3u);
    QCOMPARE(again.review().current()->fragment, std::string("Тпм"));
    QCOMPARE(again.windowTitle(), Q("ЛУМЕК — находка 2 из 3"));
    // Another content: nothing restored.
    setup.source.sha256 = "other";
    ReviewWindow other(setup);
    QCOMPARE(other.review().shown(), 4u);
  }

  // The finding in the body, or in a footnote (whose paragraphs follow the
  // body's in the office's numbering).
  void theOpenDocumentIsFixedInTheOfficeAndNeverSaved() {
    struct Row {
      const char* name;
      bool in_note;
    } rows[] = {{"in the body", false}, {"in a footnote", true}};
    for (const Row& row : rows) {
    qInfo("%s", row.name);
    const std::string data = test::MakeTempFolder();
    test::WriteFile(data + "lumek.ini", "[Main]\r\nrbWord=1\r\nrbTXT=0\r\n");
    test::FakeOfficeApp office;
    const std::u16string damaged = u"Дом был построен в 191301914 годах.";
    office.paragraphs = {u"Первая строка."};
    // Either way the damaged text is paragraph 2 to the office: the second of the body, or the
    // first of the notes after a body of one paragraph. The expected calls are therefore the same
    // for both rows.
    if (row.in_note) office.notes = {{"footnote 1", {damaged}}};
    else office.paragraphs.push_back(damaged);
    // Returns a reference and looks the paragraph up at each call, so it shows the text as the
    // office holds it after the replacement and after the undo.
    const auto paragraph = [&]() -> const std::u16string& {
      return row.in_note ? office.notes[0].paragraphs[0] : office.paragraphs[1];
    };
    QuietDesktop desktop;
    desktop.word = &office;
    StartupValues s;
    s.program_folder = LUMEK_ARTEFACT_DIR "/bin/";
    s.data_folder = data;
    s.file_version = "2.31.0.38";
    TfmMain w(s, &desktop);
    Find<QPushButton>(&w, "btStart")->click();
    QVERIFY(Find<QPushButton>(&w, "btFindings")->isVisibleTo(&w));
    Find<QPushButton>(&w, "btFindings")->click();
    ReviewWindow* review = w.Review();
    QVERIFY(review != nullptr);
    QVERIFY(!Find<QPushButton>(review, "Save")->isVisibleTo(review));
    auto* kinds = Find<QComboBox>(review, "KindFilter");
    kinds->setCurrentIndex(kinds->findData(Q("year-range")));
    // The finding is selected in the document's view.
    QCOMPARE(office.calls.back(), std::string("select 2 19 9"));
    Find<QLineEdit>(review, "HandEdit")->setText(Q("1913-1914"));
    review->ApplyHandEdit();
    // Only what differs, at once, in the document.
    QVERIFY(std::find(office.calls.begin(), office.calls.end(), "replace 2 23 1") != office.calls.end());
    QVERIFY(paragraph() == u"Дом был построен в 1913-1914 годах.");
    QVERIFY(review->text().empty());  // nothing kept for a file
    review->Undo();
    QVERIFY(paragraph() == u"Дом был построен в 191301914 годах.");
    QCOMPARE(office.calls.back().rfind("select 2 19 9", 0), 0u);
    }
  }

  void acceptListIsSeenAndEditedFromTheExtraDialog() {
    const std::string data = test::MakeTempFolder();
    test::WriteFile(data + "accept.txt", test::W("кот\r\n"));
    QuietDesktop desktop;
    StartupValues s;
    s.program_folder = LUMEK_ARTEFACT_DIR "/bin/";
    s.data_folder = data;
    s.file_version = "2.31.0.38";
    TfmMain w(s, &desktop);
    QString seen;
    bool edited = false;
    // A click on btExtra doesn't return until its modal dialog is closed, so the work is queued
    // first and runs inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
      auto* extra = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(extra != nullptr);
      // Queued before the click on EditAcceptList for the same reason: that click blocks too until
      // the inner dialog is accepted. The outer dialog is then rejected, which lets the first
      // click return.
      QTimer::singleShot(0, this, [&] {
        auto* list = qobject_cast<AcceptListDialog*>(QApplication::activeModalWidget());
        QVERIFY(list != nullptr);
        seen = Find<QPlainTextEdit>(list, "AcceptLines")->toPlainText();
        Find<QPlainTextEdit>(list, "AcceptLines")->setPlainText(Q("кот\nИванов\n"));
        list->accept();
        edited = true;
      });
      Find<QPushButton>(extra, "EditAcceptList")->click();
      extra->reject();
    });
    Find<QPushButton>(&w, "btExtra")->click();
    // A QVERIFY that fails inside a lambda leaves just that lambda. This flag shows that the inner
    // steps were really reached.
    QVERIFY(edited);
    QCOMPARE(seen, Q("кот"));
    // The editor works with plain line feeds, while the file gets CR LF and Windows-1251.
    QCOMPARE(test::ReadFile(data + "accept.txt"), test::W("кот\r\nИванов\r\n"));
  }

  // A page image whose every pixel differs from its neighbours.
  static QImage Page() {
    // The steps of 7 per column and 11 per row make a crop that is one pixel off compare unequal:
    // red is 72 in column 120 (840 & 255) and 79 in column 121. The blue part depends on both.
    QImage page(300, 120, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, qRgb((x * 7) & 255, (y * 11) & 255, (x + y) & 255));
    return page;
  }

  // Qt Test runs showsTheScannedWordOfTheBox once per row. The column names and types must agree
  // with the QFETCH lines there. The rows with false cover a scan that can't be shown, which has
  // to hide the strip without an error in the status.
  void showsTheScannedWordOfTheBox_data() {
    QTest::addColumn<QString>("image_at");  // where the image file is: "json", "page", "" for nowhere
    QTest::addColumn<QString>("image");     // what the finding names
    QTest::addColumn<QString>("box");       // the json's box key, or none
    QTest::addColumn<bool>("shown");
    QTest::newRow("beside the json") << "json" << "scan.png" << "[120,40,60,20]" << true;
    QTest::newRow("beside the page file") << "page" << "scan.png" << "[120,40,60,20]" << true;
    // The folder named in the finding doesn't exist; the image has to be found by its bare file
    // name beside the page file.
    QTest::newRow("its folder moved") << "page" << "/gone/scan.png" << "[120,40,60,20]" << true;
    QTest::newRow("a TIFF page") << "json" << "scan.tif" << "[120,40,60,20]" << true;  // qt6-image-formats-plugins
    // The page is 300 by 120, so this box touches the left and bottom edges. The strip around it
    // must be clipped, and there is no room on the left for the outline.
    QTest::newRow("box at the page's edge") << "json" << "scan.png" << "[0,100,30,20]" << true;
    QTest::newRow("no such image") << "" << "scan.png" << "[120,40,60,20]" << false;
    // A scan.png does lie beside the json in this row, yet the finding names no image, so none may
    // be guessed.
    QTest::newRow("no image named") << "json" << "" << "[120,40,60,20]" << false;
    QTest::newRow("no box") << "json" << "scan.png" << "" << false;
    QTest::newRow("box off the page") << "json" << "scan.png" << "[400,10,20,20]" << false;
    QTest::newRow("no image in the file") << "text" << "scan.png" << "[120,40,60,20]" << false;
  }

  void showsTheScannedWordOfTheBox() {
    QFETCH(QString, image_at);
    QFETCH(QString, image);
    QFETCH(QString, box);
    QFETCH(bool, shown);
    const std::string folder = test::MakeTempFolder();
    QVERIFY(QDir().mkpath(QString::fromStdString(folder + "json")) && QDir().mkpath(QString::fromStdString(folder + "pages")));
    const std::string page_file = folder + "pages/t.txt";
    test::WriteFile(page_file, test::W("Мы были тпм вчера\r\n"));
    const QImage page = Page();
    const QString name = image.isEmpty() ? QStringLiteral("scan.png") : QFileInfo(image).fileName();
    if (image_at == "json") QVERIFY(page.save(QString::fromStdString(folder + "json/") + name));
    if (image_at == "page") QVERIFY(page.save(QString::fromStdString(folder + "pages/") + name));
    if (image_at == "text") test::WriteFile(folder + "json/scan.png", "no image");
    // The json names the page file where it is and the image as the page file does.
    std::string keys = "\"image\":\"" + image.toStdString() + "\",\"page\":4,\"confidence\":0.62";
    // The key is left out altogether when the row has no box, and not written as an empty value.
    if (!box.isEmpty()) keys += ",\"box\":" + box.toStdString();
    test::WriteFile(folder + "json/t.jsonl",
                    "{" + keys + ",\"type\":\"finding\",\"file\":\"" + page_file +
                        "\",\"line\":1,\"column\":9,\"length\":3,\"kind\":\"dictionary-main\",\"fragment\":\"тпм\","
                        "\"message\":\"Словарь\"}\n");
    ReviewSetup setup;
    QVERIFY(front::LoadReviewFile(folder + "json/t.jsonl", folder, &setup.source).ok());
    front::ReadSourceLines(page_file, TextEncoding::kAuto, &setup.lines);
    setup.text_file = true;
    ReviewWindow w(std::move(setup));
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* scan = Find<ScanView>(&w, "Scan");
    QCOMPARE(scan->isVisibleTo(&w), shown);
    QCOMPARE(w.StatusText(), QString());  // no error either way
    if (!shown) return;
    QVERIFY(Find<QLabel>(&w, "ScanCaption")->text().contains(Q("стр. 4 · уверенность 62 %")));
    // Drops the brackets, so "[120,40,60,20]" becomes x, y, width and height.
    const QStringList numbers = box.mid(1, box.size() - 2).split(QLatin1Char(','));
    const QRect rect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
    // The comparisons with the page below are pixel by pixel and hold at a zoom of 1 only, when
    // nothing is scaled.
    Key(&w, Qt::Key_0, Qt::ControlModifier);  // 100 %
    QCOMPARE(scan->zoom(), 1.0);
    const QImage word = Find<QLabel>(&w, "ScanWord")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(word, page.copy(rect));
    // The line: the box's rows and half its height around, across the page, the box outlined outside it.
    const QImage line = Find<QLabel>(&w, "ScanLineImage")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    // For the box [120,40,60,20] these are rows 30 to 69, 40 in all. For the box at the edge, rows
    // 90 to 129 are cut at the page's end and 30 remain.
    const QRect rows = QRect(0, rect.y() - rect.height() / 2, page.width(), rect.height() * 2).intersected(page.rect());
    QCOMPARE(line.size(), rows.size());
    const QPoint inside = rect.topLeft() - rows.topLeft();
    // The outline may not cover the word: the pixels inside the box must equal the page's. For the
    // first box that area starts at (120, 10) in the strip.
    QCOMPARE(line.copy(QRect(inside, rect.size())), page.copy(rect));
    if (rect.x() >= 3) QCOMPARE(line.pixel(inside.x() - 2, inside.y() + rect.height() / 2), qRgb(0xd0, 0, 0));
    // Zoomed with the keys, from the list as from the strip itself.
    Key(&w, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(scan->zoom(), 1.25);
    // The width is rounded, not cut: 60 gives 75, and 30 gives 37.5 and so 38.
    QCOMPARE(Find<QLabel>(&w, "ScanWord")->pixmap().width(), static_cast<int>(std::lround(rect.width() * 1.25)));
    auto* strip = Find<QScrollArea>(&w, "ScanLine");
    Find<QTreeView>(&w, "Findings")->setFocus();
    Key(&w, Qt::Key_Tab);  // the strip comes next after the list
    QTRY_VERIFY(strip->hasFocus());
    // With the focus on the strip the zoom keys work without Ctrl. Two steps lead from 1.25 over
    // 1.0 to 0.75, and one notch of the wheel (120) with Ctrl goes back up to 1.0.
    Key(&w, Qt::Key_Minus);
    Key(&w, Qt::Key_Minus);
    QCOMPARE(scan->zoom(), 0.75);
    QWheelEvent wheel(QPointF(5, 5), strip->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip->viewport(), &wheel);
    QCOMPARE(scan->zoom(), 1.0);
    // With the scan shown the window still fits a 1280×800 screen at 150 %.
    QVERIFY(w.minimumSizeHint().width() <= 1280 / 1.5 - 16);
    QVERIFY(w.minimumSizeHint().height() <= 800 / 1.5 - 48);
  }

  void mainWindowOpensTheReviewAfterARunAndFromAJsonFile() {
    const std::string data = test::MakeTempFolder();
    const std::string text = data + "sad.txt";
    // Works on a copy of the sample, since the file is changed further down. Review=1 in the
    // settings is what makes the review open after the run with no click on btFindings.
    test::WriteFile(text, test::ReadFile(LUMEK_SAMPLE));
    test::WriteFile(data + "lumek.ini", "[Main]\r\nedFileName=" + text + "\r\nrbTXT=1\r\n[Extra]\r\nReview=1\r\n");
    QuietDesktop desktop;
    StartupValues s;
    s.program_folder = LUMEK_ARTEFACT_DIR "/bin/";
    s.data_folder = data;
    s.file_version = "2.31.0.38";
    {
      TfmMain w(s, &desktop);
      QVERIFY(!Find<QPushButton>(&w, "btFindings")->isVisibleTo(&w));
      Find<QPushButton>(&w, "btStart")->click();
      QVERIFY(Find<QPushButton>(&w, "btFindings")->isVisibleTo(&w));
      QVERIFY(w.Review() != nullptr);
      QVERIFY(w.Review()->review().shown() > 0);
      QVERIFY(w.Review()->windowTitle().startsWith(Q("ЛУМЕК — находка 1 из ")));
      QVERIFY(!Find<QLabel>(w.Review(), "SourceChanged")->isVisibleTo(w.Review()));
      // A fix by hand: the line is checked again at once, with the window's options.
      ReviewWindow* review = w.Review();
      // Counted with no filter set. The filters are cleared again before the second count, or the
      // two numbers couldn't be compared.
      const std::size_t before = review->review().shown();
      auto* kinds = Find<QComboBox>(review, "KindFilter");
      kinds->setCurrentIndex(kinds->findData(Q("latin-inside-cyrillic")));
      // The two texts look alike: the filter has a Latin a between Cyrillic letters, the hand edit
      // below is Cyrillic throughout. Retyping either one can break the test without a visible
      // difference.
      Find<QLineEdit>(review, "TextFilter")->setText(Q("вaн"));  // the Latin a of «Ивaнова»
      QCOMPARE(review->review().current()->kind_id, std::string("latin-inside-cyrillic"));
      const std::int64_t line = review->review().current()->line;
      Find<QLineEdit>(review, "HandEdit")->setText(Q("ван"));
      review->ApplyHandEdit();
      Find<QLineEdit>(review, "TextFilter")->clear();
      kinds->setCurrentIndex(0);
      QCOMPARE(review->review().shown(), before - 1);
      bool year_range_again = false;
      for (std::size_t k = 0; k < review->review().shown(); ++k) {
        const front::ReviewItem& f = review->review().items()[review->review().shown_item(k)];
        QVERIFY(f.line != line || f.kind_id != "latin-inside-cyrillic");
        // Found again in the fixed line by the new check, not kept from the run.
        if (f.line == line && f.kind_id == "year-range") year_range_again = review->review().shown_item(k) >= before;
      }
      QVERIFY(year_range_again);
    }
    // The json beside the text; the text changed since: said, and a new check offered.
    std::string out;
    QCOMPARE(test::RunCommand(std::string("cd ") + test::Quote(data) + " && " LUMEK_CLI
                                  " check --quiet --format json --output sad.jsonl sad.txt",
                              &out),
             0);
    // The json still carries the digest of the shorter text, so the review must show the notice.
    // Unlike the book's case, a single text file can be checked again from here, and Rerun is
    // offered.
    test::WriteFile(text, test::ReadFile(text) + "\r\n");
    s.arguments = {Q("--review"), QString::fromStdString(data + "sad.jsonl")};
    TfmMain w(s, &desktop);
    QTRY_VERIFY(w.Review() != nullptr);
    QVERIFY(Find<QLabel>(w.Review(), "SourceChanged")->isVisibleTo(w.Review()));
    QVERIFY(Find<QPushButton>(w.Review(), "Rerun")->isVisibleTo(w.Review()));
    QVERIFY(desktop.errors.isEmpty());
    Find<QPushButton>(w.Review(), "Rerun")->click();
    // Asks for Review() anew at each poll and tests it for null, because the review shown after
    // the new check needn't be the same object as before.
    QTRY_VERIFY(w.Review() != nullptr && !Find<QLabel>(w.Review(), "SourceChanged")->isVisibleTo(w.Review()));
  }
};

}  // namespace lumek

// Makes the application object and runs the private slots as tests. The class with Q_OBJECT is
// defined in a .cc file, so the moc output has to be included after it.
QTEST_MAIN(lumek::ReviewWindowTest)
#include "review_window_qtest.moc"
