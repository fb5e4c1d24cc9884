#include "front/review.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <fstream>
#include <functional>
#include <sstream>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "front/kept_findings.h"
#include "front/output_file.h"
#include "run/document_file.h"
#include "run/ocr_file.h"
#include "front/source_digest.h"
#include "spell/accept_list.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/folders.h"
#include "support/messages.h"

namespace lumek::front {
namespace {

using nlohmann::json;

std::string StringOf(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t IntOf(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// The replacements as the json gives them: objects with a column, a length
// and a text, or bare texts for the finding's own span.
std::vector<ReviewReplacement> ReplacementsOf(const json& object, const ReviewItem& item) {
  std::vector<ReviewReplacement> out;
  const auto it = object.find("replacements");
  if (it == object.end() || !it->is_array()) return out;
  for (const json& r : *it) {
    ReviewReplacement replacement{item.column, item.length, {}};
    if (r.is_string()) {
      replacement.text = r.get<std::string>();
    } else if (r.is_object()) {
      replacement.text = StringOf(r, "text");
      if (r.contains("column") && r["column"].is_number_integer()) {
        replacement.column = r["column"].get<int>();
        replacement.length = static_cast<int>(IntOf(r, "length"));
      }
    } else {
      continue;
    }
    if (replacement.column > 0) out.push_back(std::move(replacement));
  }
  return out;
}

std::string Folded(std::string_view utf8) { return LowerCase(Utf8ToCp1251(utf8)); }

// The scanned page's keys; a key of another type, a box that is not four
// numbers with a width and a height, a confidence outside 0..1 count as
// absent.
void ReadScanPlace(const json& object, ReviewItem* item) {
  const std::int64_t page = IntOf(object, "page");
  if (page > 0 && page <= std::numeric_limits<int>::max()) item->page = static_cast<int>(page);
  item->image = StringOf(object, "image");
  if (const auto it = object.find("box"); it != object.end() && it->is_array() && it->size() == 4) {
    int v[4] = {};
    bool numbers = true;
    for (std::size_t i = 0; i < 4 && numbers; ++i) {
      const json& n = (*it)[i];
      numbers = n.is_number() && n.get<double>() >= 0 && n.get<double>() < 1e9;
      if (numbers) v[i] = static_cast<int>(std::lround(n.get<double>()));
    }
    if (numbers && v[2] > 0 && v[3] > 0) item->box = PageBox{v[0], v[1], v[2], v[3]};
  }
  item->box_unit = StringOf(object, "box_unit");
  if (const auto it = object.find("confidence"); it != object.end() && it->is_number()) {
    const double c = it->get<double>();
    if (c >= 0 && c <= 1) item->confidence = c;
  }
}

// The json a replay writes, kept with a count of its lines (one a finding).
class CountingBuffer : public std::streambuf {
 public:
  const std::string& text() const { return text_; }
  std::size_t lines() const { return lines_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    text_ += ch;
    if (ch == '\n') ++lines_;
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text_.append(s, static_cast<std::size_t>(n));
    lines_ += static_cast<std::size_t>(std::count(s, s + n, '\n'));
    return n;
  }

 private:
  std::string text_;
  std::size_t lines_ = 0;
};

// Beside the json sink of a replay: how many findings each line the run
// kept gave, and that line's origin, in order.
class LineOriginNoter : public FindingSink {
 public:
  LineOriginNoter(FindingSink& json, const CountingBuffer& text) : json_(json), text_(text) {}
  void SourceNamed(std::string_view name) override { json_.SourceNamed(name); }
  void LineFindings(const SourceLine& line, std::span<const Finding> findings) override {
    const std::size_t before = text_.lines();
    json_.LineFindings(line, findings);
    lines_.push_back({text_.lines() - before, line.origin});
  }
  void Finish(const RunResult& result, double seconds) override { json_.Finish(result, seconds); }
  void SourceDigest(std::string_view sha256) override { json_.SourceDigest(sha256); }
  void SourceBook(std::span<const std::pair<std::string, std::string>> files) override { json_.SourceBook(files); }

  // The findings read from the json take their line's scan place where
  // the json gave none.
  void FillIn(std::vector<ReviewItem>* items) const {
    std::size_t k = 0;
    for (const auto& [count, origin] : lines_) {
      for (std::size_t i = 0; i < count && k < items->size(); ++i, ++k) {
        ReviewItem& item = (*items)[k];
        if (item.page == 0) item.page = origin.page;
        if (item.image.empty()) item.image = origin.image;
        if (!item.box) item.box = origin.box;
        if (!item.confidence) item.confidence = origin.confidence;
      }
    }
  }

 private:
  FindingSink& json_;
  const CountingBuffer& text_;
  std::vector<std::pair<std::size_t, LineOrigin>> lines_;
};

}  // namespace

Status ReadReviewJson(std::istream& in, const std::string& name, ReviewSource* source) {
  const auto refused = [&] {
    std::string message(1, '"');
    message += Utf8ToCp1251(name);
    message += '"';
    message += msg::kReviewNotFindings;
    return Status::Error(std::move(message));
  };
  std::string text;
  bool any = false;
  while (std::getline(in, text)) {
    if (text.empty()) continue;
    json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return refused();
    const std::string type = StringOf(object, "type");
    if (type == "finding") {
      any = true;
      ReviewItem item;
      item.line = IntOf(object, "line");
      item.column = static_cast<int>(IntOf(object, "column"));
      item.length = static_cast<int>(IntOf(object, "length"));
      item.kind_id = StringOf(object, "kind");
      item.kind = KindFromId(item.kind_id);
      item.message = StringOf(object, "message");
      item.explanation = StringOf(object, "explanation");
      item.fragment = StringOf(object, "fragment");
      item.context = StringOf(object, "context");
      item.series = static_cast<int>(IntOf(object, "series"));
      item.replacements = ReplacementsOf(object, item);
      ReadScanPlace(object, &item);
      item.page_file = StringOf(object, "page_file");
      item.page_file_line = std::max<std::int64_t>(IntOf(object, "page_file_line"), 0);
      if (source->file.empty()) source->file = StringOf(object, "file");
      source->items.push_back(std::move(item));
    } else if (type == "summary") {
      any = true;
      const auto files = object.find("files");
      if (source->file.empty() && files != object.end() && files->is_array() && !files->empty() &&
          (*files)[0].is_string())
        source->file = (*files)[0].get<std::string>();
      source->sha256 = StringOf(object, "sha256");
      source->book.clear();
      if (const auto book = object.find("book"); book != object.end() && book->is_array())
        for (const json& page : *book)
          if (page.is_object() && !StringOf(page, "file").empty())
            source->book.push_back({StringOf(page, "file"), {}, StringOf(page, "sha256")});
      break;  // one source: a total or another file's part may follow
    }
  }
  if (in.bad() || !any) return refused();
  return Status::Ok();
}

namespace {

// The file `file` as a json file names it: beside the json file first, then
// in `current_folder`; empty when in neither.
std::string FindNamedFile(const std::string& file, const std::string& json_path, const std::string& current_folder) {
  std::vector<std::string> candidates;
  if (file.front() == '/') {
    candidates.push_back(file);
  } else {
    const std::size_t slash = json_path.rfind('/');
    candidates.push_back((slash == std::string::npos ? std::string() : json_path.substr(0, slash + 1)) + file);
    candidates.push_back((current_folder.empty() ? std::string() : current_folder + "/") + file);
  }
  for (const std::string& candidate : candidates)
    if (access(candidate.c_str(), R_OK) == 0) return candidate;
  return {};
}

}  // namespace

Status LoadReviewFile(const std::string& json_path, const std::string& current_folder, ReviewSource* source) {
  std::ifstream in(json_path, std::ios::binary);
  if (!in) return Status::Error(FileErrorText(msg::kCannotOpenFile, json_path, errno));
  if (Status s = ReadReviewJson(in, json_path, source); !s.ok()) return s;
  source->path.clear();
  source->json_path = json_path;
  if (source->file.empty() || source->file == "-") return Status::Error(std::string(msg::kReviewNoSource) + "\"-\"");
  const auto not_found = [](const std::string& file) {
    return Status::Error(std::string(msg::kReviewNoSource) + "\"" + Utf8ToCp1251(file) + "\"");
  };
  for (ReviewBookPage& page : source->book) {
    page.path = FindNamedFile(page.file, json_path, current_folder);
    if (page.path.empty()) return not_found(page.file);
  }
  source->path = FindNamedFile(source->file, json_path, current_folder);
  if (source->path.empty()) return not_found(source->file);
  return Status::Ok();
}

std::string FindPageImage(const ReviewSource& source, const std::string& image, const std::string& page_file) {
  if (image.empty()) return {};
  const auto folder_of = [](const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  };
  const std::size_t slash = image.rfind('/');
  const std::string base = slash == std::string::npos ? image : image.substr(slash + 1);
  std::vector<std::string> candidates;
  const std::string* own = nullptr;  // a book's finding: its page file's path
  for (const ReviewBookPage& page : source.book)
    if (!page_file.empty() && page.file == page_file && !page.path.empty()) own = &page.path;
  for (const std::string* beside : {own, &source.path, &source.json_path}) {
    if (beside == nullptr) continue;
    if (beside->empty()) continue;
    const std::string folder = folder_of(*beside);
    if (image.front() != '/') candidates.push_back(folder + image);
    if (!base.empty()) candidates.push_back(folder + base);
  }
  candidates.push_back(image);
  for (const std::string& candidate : candidates) {
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), R_OK) == 0)
      return candidate;
  }
  return {};
}

Status ReviewSourceOfKept(const KeptFindings& kept, const std::string& file, ReviewSource* source) {
  for (const OutputFormatInfo& format : OutputFormats()) {
    if (format.name != "json") continue;
    CountingBuffer buffer;
    std::ostream out(&buffer);
    std::unique_ptr<FindingSink> sink = format.make(out, file);
    LineOriginNoter noter(*sink, buffer);
    kept.Replay(noter);
    sink.reset();
    out.flush();
    std::istringstream text(buffer.text());
    const std::size_t first = source->items.size();
    if (Status s = ReadReviewJson(text, file, source); !s.ok()) return s;
    std::vector<ReviewItem> read(std::make_move_iterator(source->items.begin() + static_cast<std::ptrdiff_t>(first)),
                                 std::make_move_iterator(source->items.end()));
    noter.FillIn(&read);
    std::move(read.begin(), read.end(), source->items.begin() + static_cast<std::ptrdiff_t>(first));
    return Status::Ok();
  }
  return Status::Error(std::string(msg::kInternalError) + "json");
}

namespace {

// Every line of `source` as read, in UTF-8; `each` (if any) is told of each
// line after it is read, to take what else the source knows of it.
Status ReadLinesOf(LineSource* source, std::vector<std::string>* lines,
                   const std::function<void(const LineSource&)>& each) {
  lines->clear();
  std::int64_t count = 0;
  if (Status s = source->Open(&count); !s.ok()) return s;
  lines->reserve(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
  std::string line;
  while (source->Next(&line)) {
    const std::string* as_read = source->LineAsReadUtf8();
    lines->push_back(as_read != nullptr ? *as_read : Cp1251ToUtf8(line));
    if (each) each(*source);
  }
  Status status = source->status();
  source->Close();
  return status;
}

}  // namespace

Status ReadSourceLines(const std::string& path, TextEncoding encoding, std::vector<std::string>* lines) {
  return ReadLinesOf(MakeFileSource(path, encoding).get(), lines, nullptr);
}

Status ReadBookLines(const std::vector<std::string>& paths, std::vector<std::string>* lines,
                     std::vector<BookLine>* where) {
  where->clear();
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < paths.size(); ++i) index.try_emplace(paths[i], i);
  return ReadLinesOf(MakeOcrBookSource(paths).get(), lines, [&](const LineSource& source) {
    const LineOrigin origin = source.Origin();
    const auto it = index.find(origin.part);
    where->push_back({it != index.end() ? it->second : paths.size(), origin.paragraph});
  });
}

FindingKey KeyOf(const ReviewItem& item) { return {item.line, item.column, item.kind_id, item.fragment}; }

std::string SeriesKeyOf(const ReviewItem& item) {
  return item.kind_id + '\t' + Cp1251ToUtf8(AcceptKey(Utf8ToCp1251(item.fragment)));
}

// --- Review ---

Review::Review(std::vector<ReviewItem> items) : items_(std::move(items)) {
  states_.assign(items_.size(), State::kOpen);
  series_keys_.reserve(items_.size());
  for (const ReviewItem& item : items_) series_keys_.push_back(SeriesKeyOf(item));
  Rebuild(0);
}

bool Review::Passes(const ReviewItem& item) const {
  if (!kind_filter_.empty() && item.kind_id != kind_filter_) return false;
  if (text_filter_.empty()) return true;
  for (const std::string* field : {&item.fragment, &item.message, &item.context})
    if (Folded(*field).find(text_filter_) != std::string::npos) return true;
  return false;
}

void Review::Rebuild(std::size_t keep_item) {
  std::unordered_map<std::string, std::size_t> group_index;
  groups_.clear();
  std::vector<std::size_t> open_count;  // per group, before the filter: the series' size
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (states_[i] != State::kOpen) continue;
    auto [it, fresh] = group_index.try_emplace(series_keys_[i], groups_.size());
    if (fresh) {
      groups_.push_back({series_keys_[i], {}, 0});
      open_count.push_back(0);
    }
    ++open_count[it->second];
    if (Passes(items_[i])) groups_[it->second].members.push_back(i);
  }
  auto place_less = [this](std::size_t a, std::size_t b) {
    const ReviewItem &x = items_[a], &y = items_[b];
    return std::tie(x.line, x.column, a) < std::tie(y.line, y.column, b);
  };
  std::vector<std::size_t> order;
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    groups_[g].count = open_count[g];
    std::sort(groups_[g].members.begin(), groups_[g].members.end(), place_less);
    if (!groups_[g].members.empty()) order.push_back(g);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (order_ == Order::kSeriesSize && open_count[a] != open_count[b]) return open_count[a] > open_count[b];
    return place_less(groups_[a].members.front(), groups_[b].members.front());
  });
  std::vector<Group> sorted;
  sorted.reserve(order.size());
  for (const std::size_t g : order) sorted.push_back(std::move(groups_[g]));
  groups_ = std::move(sorted);

  flat_.clear();
  group_of_.clear();
  shown_of_.assign(items_.size(), static_cast<std::size_t>(-1));
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    for (const std::size_t i : groups_[g].members) {
      shown_of_[i] = flat_.size();
      flat_.push_back(i);
      group_of_.push_back(g);
    }
  }
  // The same finding when it is still shown; else the one after where it stood.
  if (keep_item < items_.size() && shown_of_[keep_item] != static_cast<std::size_t>(-1)) {
    position_ = shown_of_[keep_item];
  } else {
    position_ = std::min(position_, flat_.empty() ? std::size_t{0} : flat_.size() - 1);
    if (flat_.empty()) position_ = 0;
  }
}

std::size_t Review::ShownIndexOf(std::size_t item) const {
  return item < shown_of_.size() && shown_of_[item] != static_cast<std::size_t>(-1) ? shown_of_[item] : flat_.size();
}

void Review::SetFilter(std::string kind_id, std::string text) {
  kind_filter_ = std::move(kind_id);
  text_filter_ = Folded(text);
  Rebuild(current_item());
}

void Review::SetOrder(Order order) {
  order_ = order;
  Rebuild(current_item());
}

void Review::Select(std::size_t k) {
  if (k < flat_.size()) position_ = k;
}

bool Review::Next() {
  if (position_ + 1 >= flat_.size()) return false;
  ++position_;
  return true;
}

bool Review::Previous() {
  if (position_ == 0 || flat_.empty()) return false;
  --position_;
  return true;
}

bool Review::NextSeries() {
  if (flat_.empty() || group_of_[position_] + 1 >= groups_.size()) return false;
  position_ = shown_of_[groups_[group_of_[position_] + 1].members.front()];
  return true;
}

bool Review::PreviousSeries() {
  if (flat_.empty() || group_of_[position_] == 0) return false;
  position_ = shown_of_[groups_[group_of_[position_] - 1].members.front()];
  return true;
}

void Review::SetState(Step* step, std::size_t item, State state) {
  step->before.emplace_back(item, states_[item]);
  states_[item] = state;
}

void Review::Ignore(std::size_t item) {
  Step step{Action::kIgnore, {}, item, {}, items_.size()};
  SetState(&step, item, State::kIgnored);
  undo_.push_back(std::move(step));
  Rebuild(items_.size());
}

void Review::IgnoreSeries(std::size_t item) {
  Step step{Action::kIgnoreSeries, {}, item, series_keys_[item], items_.size()};
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (states_[i] == State::kOpen && series_keys_[i] == step.series) SetState(&step, i, State::kIgnored);
  ignored_series_.insert(step.series);
  undo_.push_back(std::move(step));
  Rebuild(items_.size());
}

void Review::AcceptSeries(std::size_t item) {
  Step step{Action::kAccept, {}, item, {}, items_.size()};
  const std::string key = series_keys_[item];
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (states_[i] == State::kOpen && series_keys_[i] == key) SetState(&step, i, State::kAccepted);
  undo_.push_back(std::move(step));
  Rebuild(items_.size());
}

void Review::Fixed(std::size_t item, const std::vector<ReviewItem>* line_findings, int shift) {
  Step step{Action::kFix, {}, item, {}, items_.size()};
  const ReviewItem fixed = items_[item];
  SetState(&step, item, State::kFixed);
  const std::set<FindingKey> ignored = IgnoredFindings();
  // The items the run gave and earlier fixes added; those this fix adds come after.
  for (std::size_t i = 0; i < step.items_before; ++i) {
    if (i == item || items_[i].line != fixed.line || states_[i] != State::kOpen) continue;
    if (line_findings != nullptr) {
      SetState(&step, i, State::kGone);
      continue;
    }
    // No new check: what overlaps the fix goes, what follows it moves.
    const ReviewItem other = items_[i];  // a copy: the moved one joins items_
    if (other.column == 0) continue;
    if (other.column >= fixed.column + fixed.length) {
      ReviewItem moved = other;
      moved.column += shift;
      for (ReviewReplacement& r : moved.replacements) r.column += shift;
      SetState(&step, i, State::kGone);
      items_.push_back(std::move(moved));
    } else if (other.column + other.length > fixed.column) {
      SetState(&step, i, State::kGone);
    }
  }
  if (line_findings != nullptr) {
    for (const ReviewItem& found : *line_findings) {
      ReviewItem added = found;
      added.line = fixed.line;
      if (fixed.page > 0 || !fixed.page_file.empty()) ScanPlaceAfterFix(fixed, shift, step, &added);
      items_.push_back(std::move(added));
    }
  }
  for (std::size_t i = step.items_before; i < items_.size(); ++i) {
    series_keys_.push_back(SeriesKeyOf(items_[i]));
    const bool ignore =
        ignored.count(KeyOf(items_[i])) > 0 || ignored_series_.count(series_keys_.back()) > 0;
    states_.push_back(ignore ? State::kIgnored : State::kOpen);
  }
  undo_.push_back(std::move(step));
  Rebuild(items_.size());
}

void Review::ScanPlaceAfterFix(const ReviewItem& fixed, int shift, const Step& step, ReviewItem* added) const {
  // The line's page and page file are the fixed finding's.
  added->page = fixed.page;
  added->image = fixed.image;
  added->box_unit = fixed.box_unit;
  added->page_file = fixed.page_file;
  added->page_file_line = fixed.page_file_line;
  // The same finding as before the fix, moved as the fix moved the text
  // after it: its words' box and confidence.
  const auto moved = [&](const ReviewItem& old) {
    if (old.column + old.length <= fixed.column) return old.column;
    if (old.column >= fixed.column + fixed.length) return old.column + shift;
    return -1;  // on the fixed words: no longer the same
  };
  for (std::size_t i = 0; i < step.items_before; ++i) {
    const ReviewItem& old = items_[i];
    if (old.line != fixed.line || old.column == 0 || old.kind_id != added->kind_id || old.fragment != added->fragment ||
        moved(old) != added->column)
      continue;
    added->box = old.box;
    added->confidence = old.confidence;
    return;
  }
  // A new finding on the fixed words: their box; the engine's confidence was
  // in what it read, which the fix changed.
  added->confidence.reset();
  added->box.reset();
  if (added->column > 0 && added->column < fixed.column + fixed.length + std::max(shift, 0) &&
      added->column + std::max(added->length, 1) > fixed.column)
    added->box = fixed.box;
}

bool Review::Undo() {
  if (undo_.empty()) return false;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  for (auto it = step.before.rbegin(); it != step.before.rend(); ++it) states_[it->first] = it->second;
  items_.resize(step.items_before);
  states_.resize(step.items_before);
  series_keys_.resize(step.items_before);
  if (step.action == Action::kIgnoreSeries) ignored_series_.erase(step.series);
  Rebuild(step.item);
  return true;
}

std::set<FindingKey> Review::IgnoredFindings() const {
  std::set<FindingKey> out;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (states_[i] == State::kIgnored && ignored_series_.count(series_keys_[i]) == 0) out.insert(KeyOf(items_[i]));
  return out;
}

void Review::Restore(const std::set<FindingKey>& findings, const std::set<std::string>& series, const FindingKey* at) {
  ignored_series_ = series;
  std::size_t keep = items_.size();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (states_[i] != State::kOpen) continue;
    const FindingKey key = KeyOf(items_[i]);
    if (findings.count(key) > 0 || series.count(series_keys_[i]) > 0) {
      states_[i] = State::kIgnored;
    } else if (at != nullptr && key == *at) {
      keep = i;
    }
  }
  undo_.clear();
  Rebuild(keep);
}

// --- The state between sessions ---

std::string ReviewStatePath(const std::string& absolute_path) {
  const std::string base = XdgBaseFolder("XDG_STATE_HOME", "/.local/state");
  if (base.empty()) return {};
  return base + "lumek/review-" + Sha256Hex(absolute_path).substr(0, 32) + ".json";
}

Status SaveReviewState(const std::string& state_path, const std::string& absolute_path, const std::string& sha256,
                       const Review& review) {
  json state = {{"path", absolute_path}, {"sha256", sha256}};
  json ignored = json::array();
  for (const FindingKey& key : review.IgnoredFindings())
    ignored.push_back({{"line", key.line}, {"column", key.column}, {"kind", key.kind_id}, {"fragment", key.fragment}});
  state["ignored"] = std::move(ignored);
  state["ignored_series"] = review.IgnoredSeries();
  if (const ReviewItem* at = review.current())
    state["at"] = {{"line", at->line}, {"column", at->column}, {"kind", at->kind_id}, {"fragment", at->fragment}};
  const std::size_t slash = state_path.rfind('/');
  if (slash != std::string::npos) MakeFolders(state_path.substr(0, slash));
  OutputFile out(state_path, nullptr);
  if (Status s = out.Create(); !s.ok()) return s;
  out.stream() << state.dump() << '\n';
  return out.Commit();
}

bool LoadReviewState(const std::string& state_path, const std::string& absolute_path, const std::string& sha256,
                     Review* review) {
  std::ifstream in(state_path, std::ios::binary);
  if (!in) return false;
  const json state = json::parse(in, nullptr, false);
  if (!state.is_object() || StringOf(state, "path") != absolute_path || StringOf(state, "sha256") != sha256)
    return false;
  auto key_of = [](const json& k) {
    return FindingKey{IntOf(k, "line"), static_cast<int>(IntOf(k, "column")), StringOf(k, "kind"),
                      StringOf(k, "fragment")};
  };
  std::set<FindingKey> findings;
  if (const auto it = state.find("ignored"); it != state.end() && it->is_array())
    for (const json& k : *it)
      if (k.is_object()) findings.insert(key_of(k));
  std::set<std::string> series;
  if (const auto it = state.find("ignored_series"); it != state.end() && it->is_array())
    for (const json& k : *it)
      if (k.is_string()) series.insert(k.get<std::string>());
  FindingKey at;
  const bool has_at = state.contains("at") && state["at"].is_object();
  if (has_at) at = key_of(state["at"]);
  review->Restore(findings, series, has_at ? &at : nullptr);
  return true;
}

}  // namespace lumek::front
