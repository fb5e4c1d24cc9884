// A review of a run's findings, without the window: the findings read from
// the json format (a file of lumek-cli --format json, or a run's kept
// findings written in it), their series, what the reader filters and in
// which order the list goes, where the reader stands, and what the reader
// did to each finding (fixed, ignored, accepted), undone one step at a
// time; and the review's state kept between sessions for the same text.
#ifndef LUMEK_FRONT_REVIEW_H_
#define LUMEK_FRONT_REVIEW_H_

#include <cstdint>
#include <istream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "front/text_fixes.h"
#include "run/source_line.h"
#include "spell/finding.h"
#include "support/status.h"
#include "support/text_encoding.h"

namespace lumek::front {

// A likely right text of a finding (UTF-8), replacing [column, column +
// length) of the line.
struct ReviewReplacement {
  int column = 0;
  int length = 0;
  std::string text;
};

// One finding as the json gives it; texts UTF-8.
struct ReviewItem {
  std::int64_t line = 0;
  int column = 0;  // 0: about the line as a whole
  int length = 0;
  FindingKind kind = FindingKind::kCount;
  std::string kind_id, message, explanation, fragment, context;
  int series = 0;
  std::vector<ReviewReplacement> replacements;
  // Where the finding stands on a scanned page (a recognised text): the
  // page (from 1; 0 none), its image as the page file names it, the box
  // of the words in the image's pixels, the recogniser's confidence 0..1.
  int page = 0;
  std::string image;
  std::optional<PageBox> box;
  std::optional<double> confidence;
  // The box's unit when it is not the image's pixels (json `box_unit`);
  // empty: pixels.
  std::string box_unit;
  // The page file the finding is in, as the json names it, and its line
  // (paragraph) there, from 1; empty and 0 for every other source.
  std::string page_file;
  std::int64_t page_file_line = 0;
};

// One page file of a book: as the json's summary names it, where it was
// found (empty: nowhere), and the SHA-256 of its bytes as checked (empty:
// unknown).
struct ReviewBookPage {
  std::string file;
  std::string path;
  std::string sha256;
};

// What a review reads: the findings of one source and its summary.
struct ReviewSource {
  std::string file;       // as the json names it
  std::string path;       // where it was found; empty when nowhere
  std::string sha256;     // the summary's; empty when none
  std::string json_path;  // the json file read; empty for a run's findings
  std::vector<ReviewItem> items;
  // A book of page files (`file` its first): every page file in the
  // book's order; empty for every other source.
  std::vector<ReviewBookPage> book;
};

// Reads the json of one source (findings, series, summary; other lines are
// passed over). A line that is no json object, or a text without any
// finding or summary, is refused naming `name` (Windows-1251 message).
Status ReadReviewJson(std::istream& in, const std::string& name, ReviewSource* source);
// Reads the file and finds the source it names: beside the json file
// first, then in `current_folder`; so each page file of a book, all of
// which must be found.
Status LoadReviewFile(const std::string& json_path, const std::string& current_folder, ReviewSource* source);

// The page image `image` (as a finding names it) on disk: beside the
// source's file first, then beside the json file (its base name there too,
// when the file names it in a folder that is not there), then at the path
// it names; empty when none of these is a readable file.
// A book's finding looks beside its own page file (`page_file` as the
// json names it) first.
std::string FindPageImage(const ReviewSource& source, const std::string& image, const std::string& page_file = {});

class KeptFindings;
// The findings a run kept (the window's last run), read as from their json;
// `file` names the source (UTF-8). A finding whose json has no page, image,
// box or confidence takes its line's (the line's origin).
Status ReviewSourceOfKept(const KeptFindings& kept, const std::string& file, ReviewSource* source);
// The source's lines as the run reads them (UTF-8, form C), from line 1.
Status ReadSourceLines(const std::string& path, TextEncoding encoding, std::vector<std::string>* lines);
// A book's lines as the run reads them (its page files `paths` in order,
// through the reader the check used), from line 1, and where each stands:
// (*where)[i] for line i + 1, its file an index into `paths`.
Status ReadBookLines(const std::vector<std::string>& paths, std::vector<std::string>* lines,
                     std::vector<BookLine>* where);

// The key of a finding that stays the same for the same text: its place,
// kind and fragment.
struct FindingKey {
  std::int64_t line = 0;
  int column = 0;
  std::string kind_id, fragment;
  auto operator<=>(const FindingKey&) const = default;
};
FindingKey KeyOf(const ReviewItem& item);
// A series' key: its kind and its fragment folded (case, ё as е).
std::string SeriesKeyOf(const ReviewItem& item);

// What the list shows and where the reader stands.
class Review {
 public:
  enum class Order { kPlace, kSeriesSize };
  enum class State : std::uint8_t { kOpen, kFixed, kIgnored, kAccepted, kGone };

  explicit Review(std::vector<ReviewItem> items);

  // Only findings of `kind_id` (empty: every kind) whose fragment, message
  // or context holds `text` (any case; empty: all).
  void SetFilter(std::string kind_id, std::string text);
  void SetOrder(Order order);

  // The list: its series in order, each with its open findings that pass
  // the filter (indexes into items()), by place.
  struct Group {
    std::string key;  // SeriesKeyOf
    std::vector<std::size_t> members;
    std::size_t count = 0;  // its open findings, the filter aside
  };
  const std::vector<Group>& groups() const { return groups_; }
  // The findings the list shows, in its order (the groups' members in turn).
  std::size_t shown() const { return flat_.size(); }
  std::size_t shown_item(std::size_t k) const { return flat_[k]; }
  // Where the reader stands among them (from 0); shown() when nowhere.
  std::size_t position() const { return position_; }
  // The finding the reader stands on; null when none.
  const ReviewItem* current() const { return position_ < flat_.size() ? &items_[flat_[position_]] : nullptr; }
  std::size_t current_item() const { return position_ < flat_.size() ? flat_[position_] : items_.size(); }
  // The group of the shown finding `k`.
  std::size_t group_of(std::size_t k) const { return group_of_[k]; }
  // The shown finding that is `item`; shown() when it is not shown.
  std::size_t ShownIndexOf(std::size_t item) const;

  void Select(std::size_t k);  // a shown finding
  bool Next();
  bool Previous();
  bool NextSeries();
  bool PreviousSeries();

  // Actions, each one undo step. Ignore: the finding, or its whole series
  // (in this text). Accept: the finding's series (its word joined the
  // accept list). Fix: the finding was fixed; the findings of its line are
  // replaced by `line_findings` (the line checked again), those that
  // follow its span moved by `shift` when there is no new check.
  void Ignore(std::size_t item);
  void IgnoreSeries(std::size_t item);
  void AcceptSeries(std::size_t item);
  void Fixed(std::size_t item, const std::vector<ReviewItem>* line_findings, int shift);
  // Takes back the latest action; false when none is left. The finding it
  // was about becomes the current one.
  bool Undo();
  // What the latest action (not undone) was, for the window's own undo of
  // what lies outside the list (the text's edit, the accept list's word).
  enum class Action { kNone, kIgnore, kIgnoreSeries, kAccept, kFix };
  Action LastAction() const { return undo_.empty() ? Action::kNone : undo_.back().action; }

  const std::vector<ReviewItem>& items() const { return items_; }
  State state(std::size_t item) const { return states_[item]; }

  // The state that survives a session: the ignored findings and series,
  // and where the reader stood.
  std::set<FindingKey> IgnoredFindings() const;
  const std::set<std::string>& IgnoredSeries() const { return ignored_series_; }
  void Restore(const std::set<FindingKey>& findings, const std::set<std::string>& series, const FindingKey* at);

 private:
  void Rebuild(std::size_t keep_item);
  bool Passes(const ReviewItem& item) const;
  struct Step {
    Action action;
    std::vector<std::pair<std::size_t, State>> before;
    std::size_t item;
    std::string series;  // an ignored series' key
    std::size_t items_before;  // items() before the action added any
  };
  void SetState(Step* step, std::size_t item, State state);
  // A finding of the line checked again after `fixed` was fixed (the text
  // after it moved by `shift`): its place on the scanned page, from the
  // same finding before the fix or from the fixed words.
  void ScanPlaceAfterFix(const ReviewItem& fixed, int shift, const Step& step, ReviewItem* added) const;

  std::vector<ReviewItem> items_;
  std::vector<State> states_;
  std::vector<std::string> series_keys_;
  std::set<std::string> ignored_series_;
  std::string kind_filter_, text_filter_;  // the text folded
  Order order_ = Order::kPlace;
  std::vector<Group> groups_;
  std::vector<std::size_t> flat_, group_of_, shown_of_;
  std::size_t position_ = 0;
  std::vector<Step> undo_;
};

// The file that keeps a review's state for the source at `absolute_path`:
// $XDG_STATE_HOME/lumek/review-HASH.json (HASH: of the path); empty when
// there is no home.
std::string ReviewStatePath(const std::string& absolute_path);
// Writes and reads the state; Load gives false when the file is missing,
// unreadable or for another path or content (`sha256`).
Status SaveReviewState(const std::string& state_path, const std::string& absolute_path, const std::string& sha256,
                       const Review& review);
bool LoadReviewState(const std::string& state_path, const std::string& absolute_path, const std::string& sha256,
                     Review* review);

}  // namespace lumek::front

#endif  // LUMEK_FRONT_REVIEW_H_
