// A review of findings without the window: the json read, the list's
// series, filter and order, stepping, the actions and their undo, the
// state kept for the same text.
#include "front/review.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <sstream>

#include "front/kept_findings.h"
#include "front/source_digest.h"
#include "front/text_fixes.h"
#include "test_util.h"

namespace lumek::front {
namespace {

using namespace lumek::test;

ReviewItem Item(std::int64_t line, int column, const char* kind, const char* fragment) {
  ReviewItem item;
  item.line = line;
  item.column = column;
  item.length = static_cast<int>(std::string_view(fragment).size() / 2);  // Cyrillic: two bytes a letter
  item.kind_id = kind;
  item.kind = KindFromId(kind);
  item.fragment = fragment;
  item.message = "сообщение";
  return item;
}

// The fragments the list shows, in its order.
std::string Shown(const Review& review) {
  // Lists the findings as fragment@line joined by blanks, such as "тпм@2 ТПМ@4". The loop runs
  // over list positions and shown_item turns each into an index in items(), so filter, order and
  // ignored findings all show in the result.
  std::string out;
  for (std::size_t k = 0; k < review.shown(); ++k) {
    const ReviewItem& item = review.items()[review.shown_item(k)];
    out += (out.empty() ? "" : " ") + item.fragment + "@" + std::to_string(item.line);
  }
  return out;
}

// Six findings in three series: items 0 and 2 are «вaн» in two cases, items 1, 3 and 4 are «тпм»,
// item 5 is the repeat. The series interleave by line, so a list grouped by series differs from
// plain line order, and the tests below rely on both numberings.
std::vector<ReviewItem> Sample() {
  return {Item(1, 5, "latin-inside-cyrillic", "вaн"), Item(2, 1, "dictionary-main", "тпм"),
          Item(3, 7, "latin-inside-cyrillic", "Вaн"), Item(4, 2, "dictionary-main", "ТПМ"),
          Item(5, 3, "dictionary-main", "тпм"), Item(6, 1, "repeat", "и и")};
}

// Feeds one json object per line: two findings, a series record, the summary, then a finding of
// another file. The series record must add no item, and reading must stop at the summary, so
// exactly two items are left.
TEST(ReadReviewJsonTest, TakesFindingsReplacementsAndTheSummary) {
  std::istringstream in(
      R"({"column":5,"context":"Ивaнов","explanation":"Латинская буква","file":"a.txt","fragment":"вaн","kind":"latin-inside-cyrillic","length":3,"line":2,"message":"Латиница","series":1,"type":"finding","replacements":[{"column":1,"length":6,"text":"Иванов"},"ван"]})"
      "\n"
      R"({"column":null,"file":"a.txt","fragment":"1","kind":"odd-quotes","length":null,"line":3,"message":"Кавычки","series":2,"type":"finding"})"
      "\n"
      R"({"type":"series","id":1,"kind":"latin-inside-cyrillic","fragment":"вaн","count":1})"
      "\n"
      R"({"type":"summary","files":["a.txt"],"sha256":"ab12","schema":2})"
      "\n"
      R"({"type":"finding","file":"b.txt","line":1})"
      "\n");
  ReviewSource source;
  ASSERT_TRUE(ReadReviewJson(in, "a.jsonl", &source).ok());
  EXPECT_EQ(source.file, "a.txt");
  EXPECT_EQ(source.sha256, "ab12");
  ASSERT_EQ(source.items.size(), 2u);  // what follows the summary is another source's
  const ReviewItem& a = source.items[0];
  EXPECT_EQ(a.kind, FindingKind::kLatinInsideCyrillic);
  // The series number comes from the finding's own record, not from the separate series record.
  EXPECT_EQ(std::tie(a.line, a.column, a.length, a.series), std::make_tuple(2, 5, 3, 1));
  ASSERT_EQ(a.replacements.size(), 2u);
  // A replacement given as an object keeps its own span, here column 1 and length 6, not the
  // finding's 5 and 3.
  EXPECT_EQ(std::tie(a.replacements[0].column, a.replacements[0].length, a.replacements[0].text),
            std::make_tuple(1, 6, std::string("Иванов")));
  // A bare text replaces the finding's own span.
  EXPECT_EQ(std::tie(a.replacements[1].column, a.replacements[1].length, a.replacements[1].text),
            std::make_tuple(5, 3, std::string("ван")));
  // A null column is read as 0, which no real column can be since columns count from 1.
  EXPECT_EQ(source.items[1].column, 0);  // about the whole line
}

// Each input fails in a different way: nothing at all, a line that is no json, an object of a type
// that is no finding, and json that is no object. All must end in the same message, so the reader
// of the error learns what kind of file was expected.
TEST(ReadReviewJsonTest, RefusesWhatIsNoFindingsJson) {
  for (const char* text : {"", "Отчёт\n", "{\"type\":\"appendix\"}\n", "[1,2]\n"}) {
    SCOPED_TRACE(text);
    std::istringstream in(text);
    ReviewSource source;
    const Status s = ReadReviewJson(in, "x.jsonl", &source);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(U(s.message()).find("это не находки"), std::string::npos);
  }
}

TEST(ReadReviewJsonTest, TakesWhereAFindingStandsOnAScannedPage) {
  // Each row adds optional keys to one fixed finding. Page 0, an empty image and nullopt stand for
  // "not given", and a key with an unusable value must give the same result as a missing one while
  // the finding itself is still read. A box needs four numbers, none negative, with a width above
  // zero; fractions round, so 10.4 becomes 10 and 20.6 becomes 21. A confidence of 1 is accepted
  // and 87 is dropped.
  struct Row {
    const char* name;
    const char* keys;  // added to a finding's json
    int page;
    const char* image;
    std::optional<PageBox> box;
    std::optional<double> confidence;
  } rows[] = {
      {"all", R"("page":3,"image":"p3.png","box":[10,20,30,8],"confidence":0.25)", 3, "p3.png",
       PageBox{10, 20, 30, 8}, 0.25},
      {"none", "", 0, "", std::nullopt, std::nullopt},
      {"fractional_box", R"("box":[10.4,20.6,30,8])", 0, "", PageBox{10, 21, 30, 8}, std::nullopt},
      {"nulls", R"("page":null,"image":null,"box":null,"confidence":null)", 0, "", std::nullopt, std::nullopt},
      {"box_of_three", R"("box":[1,2,3])", 0, "", std::nullopt, std::nullopt},
      {"box_without_width", R"("box":[1,2,0,4])", 0, "", std::nullopt, std::nullopt},
      {"box_negative", R"("box":[-1,2,3,4])", 0, "", std::nullopt, std::nullopt},
      {"box_of_texts", R"("box":["1","2","3","4"])", 0, "", std::nullopt, std::nullopt},
      {"confidence_over_one", R"("confidence":87)", 0, "", std::nullopt, std::nullopt},
      {"page_zero", R"("page":0,"confidence":1)", 0, "", std::nullopt, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string keys = row.keys;
    // The comma goes in only after real keys; with no keys the object would begin with a comma and
    // not parse.
    if (!keys.empty()) keys += ',';
    std::istringstream in("{" + keys + R"("column":1,"file":"a.hocr","fragment":"x","kind":"repeat","length":1,"line":1,"type":"finding"})" "\n");
    ReviewSource source;
    ASSERT_TRUE(ReadReviewJson(in, "a.jsonl", &source).ok());
    ASSERT_EQ(source.items.size(), 1u);
    const ReviewItem& item = source.items[0];
    EXPECT_EQ(item.page, row.page);
    EXPECT_EQ(item.image, row.image);
    // Asserting that both sides agree on having a box ends the test before the code below reads
    // through an empty optional.
    ASSERT_EQ(item.box.has_value(), row.box.has_value());
    if (row.box) {
      EXPECT_EQ(std::tie(item.box->x, item.box->y, item.box->width, item.box->height),
                std::tie(row.box->x, row.box->y, row.box->width, row.box->height));
    }
    // Compares the optionals themselves, so two empty ones are equal and an empty one differs from
    // 0. The values 0.25 and 1.0 are exact in binary, so plain equality holds.
    EXPECT_EQ(item.confidence, row.confidence);
  }
}

// Each image exists in one folder only, so the path found tells which step of the search matched.
// The steps are the page file's folder, the json's folder, then the image's path as written.
TEST(FindPageImageTest, BesideThePageFileThenBesideTheJsonThenAtItsPath) {
  const std::string folder = MakeTempFolder();
  // The folder pages/scans serves twice: it holds p1.png, and its own name is used as an image
  // name in the last row to show that a directory is not accepted.
  ASSERT_EQ(system(("mkdir -p " + folder + "pages/scans " + folder + "out " + folder + "elsewhere").c_str()), 0);
  WriteFile(folder + "pages/scans/p1.png", "png");
  WriteFile(folder + "pages/p2.png", "png");
  WriteFile(folder + "out/p3.png", "png");
  WriteFile(folder + "elsewhere/p4.png", "png");
  ReviewSource source;
  // The page file and the json lie in different folders, so the two places can be told apart in
  // the result.
  source.path = folder + "pages/book.hocr";
  source.json_path = folder + "out/book.jsonl";
  struct Row {
    std::string image, found;
  } rows[] = {
      {"scans/p1.png", folder + "pages/scans/p1.png"},  // relative to the page file
      {"p2.png", folder + "pages/p2.png"},
      {"p3.png", folder + "out/p3.png"},  // beside the json
      {"/nowhere/p2.png", folder + "pages/p2.png"},  // its folder moved: the name beside the page file
      {"gone/p3.png", folder + "out/p3.png"},
      {folder + "elsewhere/p4.png", folder + "elsewhere/p4.png"},  // at its own path
      {"p4.png", ""},
      {"", ""},
      {"scans", ""},  // a folder is no image
  };
  // An image path that does not exist as written is tried again by its bare name, as with
  // /nowhere/p2.png. The bare p4.png finds nothing, because its folder is neither the page file's
  // nor the json's.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.image);
    EXPECT_EQ(FindPageImage(source, row.image), row.found);
  }
}

// A book's page files in folders of their own, each with its images: a
// finding's image is looked for beside its own page file first.
TEST(FindPageImageTest, ABooksFindingLooksBesideItsOwnPageFileFirst) {
  const std::string folder = MakeTempFolder();
  ASSERT_EQ(system(("mkdir -p " + folder + "a " + folder + "b").c_str()), 0);
  WriteFile(folder + "a/scan.png", "png a");
  // Both folders hold a scan.png, so the choice between them depends on the page file alone, while
  // only-b.png can be found only by looking in folder b.
  WriteFile(folder + "b/scan.png", "png b");
  WriteFile(folder + "b/only-b.png", "png b");
  ReviewSource source;
  source.path = folder + "a/p1.xml";
  // The first string of each entry is the name a finding's page_file is matched with, and the
  // second is the path whose folder is searched. The digest is left empty, as the image search
  // does not need it.
  source.book = {{"a/p1.xml", folder + "a/p1.xml", ""}, {"b/p2.xml", folder + "b/p2.xml", ""}};
  const struct {
    const char* page_file;
    const char* image;
    std::string found;
  } rows[] = {
      {"b/p2.xml", "scan.png", folder + "b/scan.png"},
      {"a/p1.xml", "scan.png", folder + "a/scan.png"},
      {"b/p2.xml", "/elsewhere/only-b.png", folder + "b/only-b.png"},
      {"", "scan.png", folder + "a/scan.png"},          // no page file: beside the book's first
      {"c/p3.xml", "only-b.png", ""},                   // a page file the book does not have
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.page_file) + " " + row.image);
    // The unknown page file c/p3.xml does not lead to a search through every page's folder:
    // only-b.png lies beside the book's second page and is still not found.
    EXPECT_EQ(FindPageImage(source, row.image, row.page_file), row.found);
  }
}

// Two findings on a scanned line and one on a plain line go through KeptFindings into a
// ReviewSource. Items come out in the order they were handed in, so items 0 and 1 belong to the
// scanned line and item 2 to the plain one.
TEST(ReviewSourceOfKeptTest, AFindingTakesItsLinesPlaceOnTheScan) {
  KeptFindings kept;
  // The source is named before its lines are handed over, and the same name later picks its
  // findings out of the kept ones.
  kept.SourceNamed("book.hocr");
  const std::string line = W("Мы были тпм вчера");
  // Columns count letters from 1: in «Мы были тпм вчера» the word «тпм» starts at 9. The fragment
  // is in the checker's own encoding through W, as the line is.
  auto finding = [](int column) {
    Finding f;
    f.kind = FindingKind::kRepeat;
    f.fragment = W("тпм");
    f.column = column;
    f.length = 3;
    return f;
  };
  LineOrigin scanned;
  scanned.line_no = 1;
  scanned.page = 2;
  scanned.image = "p2.png";
  // This box and the confidence belong to the whole line, so both findings on it are expected to
  // carry the same values despite their different columns.
  scanned.box = PageBox{40, 300, 900, 50};
  scanned.confidence = 0.5;
  const Finding two[] = {finding(9), finding(13)};
  kept.LineFindings(SourceLine{line, U(line), nullptr, scanned}, two);
  // Page, image, box and confidence keep their defaults here, which must reach the third item as
  // "no place" and not be carried over from the line before.
  LineOrigin plain;
  plain.line_no = 2;
  const Finding one[] = {finding(9)};
  kept.LineFindings(SourceLine{line, U(line), nullptr, plain}, one);
  ReviewSource source;
  ASSERT_TRUE(ReviewSourceOfKept(kept, "book.hocr", &source).ok());
  ASSERT_EQ(source.items.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ReviewItem& item = source.items[i];
    EXPECT_EQ(item.page, 2);
    EXPECT_EQ(item.image, "p2.png");
    ASSERT_TRUE(item.box.has_value());
    EXPECT_EQ(std::tie(item.box->x, item.box->y, item.box->width, item.box->height), std::make_tuple(40, 300, 900, 50));
    EXPECT_EQ(item.confidence, 0.5);
  }
  EXPECT_EQ(source.items[2].page, 0);
  EXPECT_EQ(source.items[2].image, "");
  EXPECT_FALSE(source.items[2].box.has_value());
}

// The files are created step by step, so each load sees one more candidate. With no a.txt anywhere
// the load fails, then the copy in the given current folder is taken, and once a copy lies beside
// the json it wins over the other.
TEST(LoadReviewFileTest, FindsTheSourceBesideTheJsonThenInTheCurrentFolder) {
  const std::string folder = MakeTempFolder();
  ASSERT_EQ(system(("mkdir -p " + folder + "/out " + folder + "/cwd").c_str()), 0);
  const std::string json = folder + "/out/a.jsonl";
  WriteFile(json, R"({"type":"summary","files":["a.txt"],"sha256":null})" "\n");
  ReviewSource source;
  // The json itself is well formed; the load fails because the text it names cannot be found. The
  // same json loads as soon as a.txt exists.
  EXPECT_FALSE(LoadReviewFile(json, folder + "/cwd", &source).ok());
  WriteFile(folder + "/cwd/a.txt", "x");
  ASSERT_TRUE(LoadReviewFile(json, folder + "/cwd", &source).ok());
  EXPECT_EQ(source.path, folder + "/cwd/a.txt");
  WriteFile(folder + "/out/a.txt", "x");
  ASSERT_TRUE(LoadReviewFile(json, folder + "/cwd", &source).ok());
  EXPECT_EQ(source.path, folder + "/out/a.txt");
}

// A book of three page files (ALTO, hOCR, ALTO), a finding on each page,
// checked as the command line checks it and reviewed from its json: each
// finding names its own page file and its line there, the book's lines
// come through the book's reader, and the fixes of pages 1 and 3 go to a
// corrected copy of exactly those two files, each changing its own word.
TEST(ReviewBookTest, AFixedPageFileGetsACorrectedCopyOfItsOwnWordsAndAnUntouchedOneNone) {
  const std::string folder = MakeTempFolder();
  const auto alto = [](const std::string& first, const std::string& second) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\"><Layout>\n"
           "<Page ID=\"p1\" WIDTH=\"400\" HEIGHT=\"200\"><PrintSpace>\n"
           "<TextBlock ID=\"b1\"><TextLine ID=\"l1\">\n"
           "<String ID=\"s1\" HPOS=\"10\" VPOS=\"10\" WIDTH=\"60\" HEIGHT=\"20\" CONTENT=\"" + first + "\"/>\n"
           "</TextLine></TextBlock>\n<TextBlock ID=\"b2\"><TextLine ID=\"l2\">\n"
           "<String ID=\"s2\" HPOS=\"10\" VPOS=\"50\" WIDTH=\"60\" HEIGHT=\"20\" CONTENT=\"" + second + "\"/><SP/>\n"
           "<String ID=\"s3\" HPOS=\"80\" VPOS=\"50\" WIDTH=\"60\" HEIGHT=\"20\" CONTENT=\"пришёл\"/>\n"
           "</TextLine></TextBlock></PrintSpace></Page></Layout></alto>\n";
  };
  const std::string p1 = alto("Утром", "Ив0нов");
  const std::string p2 =
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta name='ocr-system' content='tesseract'/></head><body>\n"
      "<div class='ocr_page' title='bbox 0 0 400 200; ppageno 1'><p class='ocr_par'><span class='ocr_line' "
      "title='bbox 10 10 200 30'>\n<span class='ocrx_word' title='bbox 10 10 60 30'>Петр0в</span>\n"
      "<span class='ocrx_word' title='bbox 70 10 130 30'>ушёл</span></span></p></div>\n</body></html>\n";
  const std::string p3 = alto("Вечером", "Сид0ров");
  WriteFile(folder + "p1.xml", p1);
  WriteFile(folder + "p2.hocr", p2);
  WriteFile(folder + "p3.xml", p3);
  const CliResult run = RunProgram(LUMEK_CLI, "check --book --quiet --format json --output " +
                                                  Quote(folder + "book.jsonl") + " " + Quote(folder + "p1.xml") +
                                                  " " + Quote(folder + "p2.hocr") + " " + Quote(folder + "p3.xml"));
  // Findings do not make the command fail: status 0 is expected although the book has three.
  ASSERT_EQ(run.status, 0) << run.err;
  ReviewSource source;
  ASSERT_TRUE(LoadReviewFile(folder + "book.jsonl", "", &source).ok());
  ASSERT_EQ(source.book.size(), 3u);
  std::vector<std::string> paths, digests;
  for (const ReviewBookPage& page : source.book) {
    paths.push_back(page.path);
    digests.push_back(page.sha256);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{folder + "p1.xml", folder + "p2.hocr", folder + "p3.xml"}));
  // The digest is taken over the page file's bytes as they are on disk, which lets the save below
  // notice a changed file.
  EXPECT_EQ(digests[1], Sha256Hex(p2));
  std::vector<std::string> lines;
  std::vector<BookLine> where;
  ASSERT_TRUE(ReadBookLines(paths, &lines, &where).ok());
  EXPECT_EQ(lines, (std::vector<std::string>{"Утром", "Ив0нов пришёл", "Петр0в ушёл", "Вечером", "Сид0ров пришёл"}));

  const struct {
    std::int64_t line;  // in the book
    const char* page_file;
    std::int64_t page_file_line;
    const char* fixed;  // the word's fix; null: left as it is
  } rows[] = {
      {2, "p1.xml", 2, "Иванов"},
      {3, "p2.hocr", 1, nullptr},
      {5, "p3.xml", 2, "Сидоров"},
  };
  ASSERT_EQ(source.items.size(), std::size(rows));
  // EditedText fetches its lines through this callback, with numbers from 1, and a false return
  // means there is no such line. It holds lines by reference, so that vector must outlive the
  // text.
  EditedText text([&](std::int64_t line, std::string* out) {
    if (line < 1 || line > static_cast<std::int64_t>(lines.size())) return false;
    *out = lines[static_cast<std::size_t>(line - 1)];
    return true;
  });
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].page_file);
    const ReviewItem& item = source.items[i];
    EXPECT_EQ(item.line, rows[i].line);
    EXPECT_EQ(item.page_file, folder + rows[i].page_file);
    EXPECT_EQ(item.page_file_line, rows[i].page_file_line);
    // Book lines count from 1 and the vector from 0, hence the minus one. The place found this way
    // must agree with the page file and line the json gave for the finding.
    const BookLine at = where[static_cast<std::size_t>(item.line - 1)];
    EXPECT_EQ(paths[at.file], folder + rows[i].page_file);
    EXPECT_EQ(at.line, rows[i].page_file_line);
    // Leaving the hOCR word alone means its file gets no edit, which is what the check for a
    // missing copy below depends on.
    if (rows[i].fixed == nullptr) continue;
    // The whole word: the line's first.
    const std::u32string line = Utf8ToCodePoints(lines[static_cast<std::size_t>(item.line - 1)]);
    // Works in code points because Replace counts columns in letters while a Cyrillic letter takes
    // two bytes in UTF-8. For «Ив0нов пришёл» the blank is at index 6, so the call replaces
    // columns 1 to 6.
    const std::size_t blank = line.find(U' ');
    EXPECT_TRUE(text.Replace(item.line, 1, static_cast<int>(blank), CodePointsToUtf8(line.substr(0, blank)),
                             rows[i].fixed));
  }
  std::vector<std::string> copies;
  // The edits carry book line numbers; where splits them among the files, and the digests tie each
  // file to the text that was checked.
  const Status saved = SaveBookCopies(paths, digests, where, text.edits(), &copies);
  ASSERT_TRUE(saved.ok()) << U(saved.message());
  EXPECT_EQ(copies, (std::vector<std::string>{folder + "p1.corrected.xml", folder + "p3.corrected.xml"}));
  // Takes the page by value and changes the first match, so p1 and p3 stay as they were for the
  // later comparisons.
  const auto with = [](std::string page, const std::string& from, const std::string& to) {
    page.replace(page.find(from), from.size(), to);
    return page;
  };
  // The quotes are part of the searched text so that the new attribute lands right after the
  // closing quote of CONTENT. CS="true" is how ALTO marks a word as corrected. Comparing the whole
  // file also shows that nothing else in it changed.
  EXPECT_EQ(ReadFile(folder + "p1.corrected.xml"), with(p1, "\"Ив0нов\"", "\"Иванов\" CS=\"true\""));
  EXPECT_EQ(ReadFile(folder + "p3.corrected.xml"), with(p3, "\"Сид0ров\"", "\"Сидоров\" CS=\"true\""));
  // The command test -e exits with a nonzero status when the file does not exist, so a nonzero
  // result means that no copy was written.
  EXPECT_EQ(system(("test -e " + Quote(folder + "p2.corrected.hocr")).c_str()) != 0, true) << "the untouched page";
  EXPECT_EQ(ReadFile(folder + "p1.xml"), p1);
  EXPECT_EQ(ReadFile(folder + "p2.hocr"), p2);
  EXPECT_EQ(ReadFile(folder + "p3.xml"), p3);

  // A page file changed since the check: no copy at all is written.
  WriteFile(folder + "p3.xml", p3 + " ");
  // The copy from the first save has to go first, or its presence would say nothing about the
  // second save. The first page still matches its digest, so its missing copy shows that one
  // changed file holds back the copies of the others too.
  std::remove((folder + "p1.corrected.xml").c_str());
  EXPECT_FALSE(SaveBookCopies(paths, digests, where, text.edits(), &copies).ok());
  EXPECT_EQ(system(("test -e " + Quote(folder + "p1.corrected.xml")).c_str()) != 0, true);
}

TEST(ReviewTest, GroupsBySeriesFiltersAndOrders) {
  Review review(Sample());
  // By place: each series where it is first met, its findings by place.
  EXPECT_EQ(Shown(review), "вaн@1 Вaн@3 тпм@2 ТПМ@4 тпм@5 и и@6");
  ASSERT_EQ(review.groups().size(), 3u);
  // Group 1 is the «тпм» series: the spellings in small and capital letters count as one series,
  // which makes three.
  EXPECT_EQ(review.groups()[1].count, 3u);
  review.SetOrder(Review::Order::kSeriesSize);
  // The largest series comes first, with sizes 3, 2 and 1, and inside a series the findings stay
  // in order of place.
  EXPECT_EQ(Shown(review), "тпм@2 ТПМ@4 тпм@5 вaн@1 Вaн@3 и и@6");
  review.SetOrder(Review::Order::kPlace);
  struct Row {
    const char* kind;
    const char* text;
    const char* shown;
  } rows[] = {
      {"dictionary-main", "", "тпм@2 ТПМ@4 тпм@5"},
      {"", "ВaН", "вaн@1 Вaн@3"},  // any case
      {"repeat", "тпм", ""},
      {"", "", "вaн@1 Вaн@3 тпм@2 ТПМ@4 тпм@5 и и@6"},
  };
  // One review goes through all rows, so each SetFilter must replace the filter before it and not
  // narrow it further. Kind and text must both match, which is why "repeat" with «тпм» shows
  // nothing, and two empty strings bring the whole list back.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.kind) + "/" + row.text);
    review.SetFilter(row.kind, row.text);
    EXPECT_EQ(Shown(review), row.shown);
  }
}

TEST(ReviewTest, StepsThroughFindingsAndSeries) {
  Review review(Sample());
  EXPECT_EQ(review.position(), 0u);
  // At either end of the list a step returns false; there is no wrapping round to the other end.
  EXPECT_FALSE(review.Previous());
  ASSERT_TRUE(review.NextSeries());
  EXPECT_EQ(review.current()->line, 2);
  ASSERT_TRUE(review.Next());
  EXPECT_EQ(review.current()->line, 4);
  // From the middle of the «тпм» series this goes to the first finding of the series before it,
  // not to the start of the current one.
  ASSERT_TRUE(review.PreviousSeries());
  EXPECT_EQ(review.current()->line, 1);
  review.Select(review.shown() - 1);
  EXPECT_FALSE(review.Next());
  EXPECT_FALSE(review.NextSeries());
  // A filter keeps the reader on the same finding when it still shows.
  review.Select(3);  // ТПМ@4
  // The same finding moves from position 3 to position 1, because the two «вaн» findings ahead of
  // it are filtered out.
  review.SetFilter("dictionary-main", "");
  EXPECT_EQ(review.current()->line, 4);
  EXPECT_EQ(review.position(), 1u);
}

TEST(ReviewTest, ActionsTakeFindingsFromTheListAndUndoBringsThemBack) {
  Review review(Sample());
  // Ignore, IgnoreSeries and AcceptSeries take an index in items(), not a position in the list:
  // position 1 would be Вaн@3, while item 1 is тпм@2.
  review.Ignore(1);  // тпм@2
  EXPECT_EQ(Shown(review), "вaн@1 Вaн@3 ТПМ@4 тпм@5 и и@6");
  review.IgnoreSeries(0);  // вaн, Вaн
  EXPECT_EQ(Shown(review), "ТПМ@4 тпм@5 и и@6");
  review.AcceptSeries(3);
  EXPECT_EQ(Shown(review), "и и@6");
  EXPECT_EQ(review.LastAction(), Review::Action::kAccept);
  // Undo takes back the latest action first, one per call, so the three calls walk back through
  // accept, ignore series and ignore. The тпм@2 ignored earlier must stay hidden until its own
  // turn comes.
  ASSERT_TRUE(review.Undo());
  EXPECT_EQ(Shown(review), "ТПМ@4 тпм@5 и и@6");
  EXPECT_EQ(review.current()->line, 4);  // the finding the action was about
  ASSERT_TRUE(review.Undo());
  EXPECT_EQ(Shown(review), "вaн@1 Вaн@3 ТПМ@4 тпм@5 и и@6");
  EXPECT_TRUE(review.IgnoredSeries().empty());
  ASSERT_TRUE(review.Undo());
  EXPECT_EQ(Shown(review), "вaн@1 Вaн@3 тпм@2 ТПМ@4 тпм@5 и и@6");
  // All three actions are taken back, so there is nothing left to undo and the call says so by
  // returning false.
  EXPECT_FALSE(review.Undo());
}

TEST(ReviewTest, AFixReplacesItsLinesFindings) {
  std::vector<ReviewItem> items = {Item(1, 1, "dictionary-main", "тпм"), Item(1, 5, "dictionary-main", "кпт"),
                                   Item(1, 9, "repeat", "и и"), Item(2, 1, "dictionary-main", "тпм")};
  {
    SCOPED_TRACE("no new check: what follows the fix moves");
    Review review(items);
    // Item 1 is the fixed word, the null means no new findings for the line, and 2 is how many
    // letters the line grew by.
    review.Fixed(1, nullptr, 2);  // «кпт» became five letters
    EXPECT_EQ(Shown(review), "тпм@1 тпм@2 и и@1");
    // The repeat stood at column 9 after the fixed word, so it moves by 2 to 11. The finding at
    // column 1 lies before the fix and stays.
    EXPECT_EQ(review.items()[review.shown_item(2)].column, 11);
    ASSERT_TRUE(review.Undo());
    EXPECT_EQ(Shown(review), "тпм@1 тпм@2 кпт@1 и и@1");
    // Undo also has to leave as many items as at the start, so nothing a fix added may remain.
    EXPECT_EQ(review.items().size(), items.size());
  }
  {
    SCOPED_TRACE("the line checked again: its findings are the new check's");
    Review review(items);
    review.Ignore(2);
    // The new check keeps the repeat at column 9 and no longer has «кпт», so that finding must
    // vanish although nobody acted on it.
    const std::vector<ReviewItem> again = {Item(0, 9, "repeat", "и и"), Item(0, 14, "dictionary-main", "пнм")};
    review.Fixed(0, &again, 0);
    // The ignored repeat stays ignored in the line checked again.
    EXPECT_EQ(Shown(review), "пнм@1 тпм@2");
    // The ignored repeat is counted once, not both as the old finding and as the one found again.
    EXPECT_EQ(review.IgnoredFindings().size(), 1u);
  }
}

TEST(ReviewStateTest, RestoresIgnoredFindingsAndThePlaceForTheSameTextOnly) {
  const std::string folder = MakeTempFolder();
  // Must be set before ReviewStatePath is called, as the path is built from it; this keeps the
  // test out of the user's own state folder.
  ASSERT_EQ(setenv("XDG_STATE_HOME", folder.c_str(), 1), 0);
  const std::string state = ReviewStatePath("/texts/a.txt");
  EXPECT_EQ(state.rfind(folder, 0), 0u);
  EXPECT_NE(state.find("/lumek/review-"), std::string::npos);
  EXPECT_NE(state, ReviewStatePath("/texts/b.txt"));
  {
    Review review(Sample());
    review.Ignore(1);
    review.IgnoreSeries(5);
    // Select takes a position in the list as it now stands: with тпм@2 and the repeat gone,
    // position 2 is ТПМ@4.
    review.Select(2);  // ТПМ@4
    ASSERT_TRUE(SaveReviewState(state, "/texts/a.txt", "sha-1", review).ok());
  }
  Review again(Sample());
  // The state file exists, but it is used only when both the text's path and its digest match.
  // Each of these calls gets one of the two wrong, and a refused load must leave the review with
  // all six findings.
  EXPECT_FALSE(LoadReviewState(state, "/texts/a.txt", "sha-2", &again));
  EXPECT_FALSE(LoadReviewState(state, "/texts/b.txt", "sha-1", &again));
  EXPECT_EQ(again.shown(), 6u);
  ASSERT_TRUE(LoadReviewState(state, "/texts/a.txt", "sha-1", &again));
  EXPECT_EQ(Shown(again), "вaн@1 Вaн@3 ТПМ@4 тпм@5");
  EXPECT_EQ(again.current()->line, 4);
  unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace lumek::front

namespace lumek::front {
namespace {

// A page file's line checked again after a fix: each finding takes the
// scanned place of the same finding before the fix, moved as the fix moved
// the text after it, or of the fixed words; the page and its file are the
// line's.
TEST(ReviewTest, AFindingFoundAgainAfterAFixKeepsItsPlaceOnTheScan) {
  // Adds the scanned place to a finding. The item comes in by value, so the changed copy is
  // returned.
  const auto scanned = [](ReviewItem item, PageBox box, double confidence) {
    item.page = 3;
    item.image = "p3.png";
    item.page_file = "p3.xml";
    item.page_file_line = 2;
    item.box = box;
    item.confidence = confidence;
    return item;
  };
  // «тпм кпт тпм»: the middle word is fixed to five letters.
  const std::vector<ReviewItem> items = {scanned(Item(1, 1, "dictionary-main", "тпм"), {10, 5, 30, 9}, 0.5),
                                         scanned(Item(1, 5, "dictionary-main", "кпт"), {50, 5, 30, 9}, 0.6),
                                         scanned(Item(1, 9, "dictionary-main", "тпм"), {90, 5, 30, 9}, 0.7)};
  // The fixed word starts at column 5 and now covers columns 5 to 9; what follows it has moved by
  // 2. Column 11 thus goes back to 9, where «тпм» stood, and its box is taken. Column 12 goes back
  // to 10, where no finding began. Column 6 lies inside the fixed word and gets that word's box
  // but no confidence. The last row matches in place and text but not in kind, so it gets neither.
  const struct {
    const char* name;
    ReviewItem again;
    std::optional<PageBox> box;
    std::optional<double> confidence;
  } rows[] = {
      {"before the fix", Item(0, 1, "dictionary-main", "тпм"), PageBox{10, 5, 30, 9}, 0.5},
      {"after the fix, moved", Item(0, 11, "dictionary-main", "тпм"), PageBox{90, 5, 30, 9}, 0.7},
      {"new, on other words than the fixed", Item(0, 12, "repeat", "пм"), std::nullopt, std::nullopt},
      {"on the fixed words", Item(0, 6, "repeat", "пп"), PageBox{50, 5, 30, 9}, std::nullopt},
      {"another kind after the fix", Item(0, 11, "repeat", "тпм"), std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Review review(items);
    const std::vector<ReviewItem> again = {row.again};
    review.Fixed(1, &again, 2);
    // A finding from the new check is added at the end of items(), so back() is the one under
    // test.
    const ReviewItem& added = review.items().back();
    // Page, image, page file and its line are expected in every row, even where no box can be
    // given, since they hold for the whole line.
    EXPECT_EQ(added.page, 3);
    EXPECT_EQ(added.image, "p3.png");
    EXPECT_EQ(added.page_file, "p3.xml");
    EXPECT_EQ(added.page_file_line, 2);
    ASSERT_EQ(added.box.has_value(), row.box.has_value());
    if (row.box) {
      EXPECT_EQ(std::tie(added.box->x, added.box->y, added.box->width, added.box->height),
                std::tie(row.box->x, row.box->y, row.box->width, row.box->height));
    }
    EXPECT_EQ(added.confidence, row.confidence);
  }
}

}  // namespace
}  // namespace lumek::front
