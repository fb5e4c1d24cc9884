#include "ui/review_window.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "run/ocr_fix.h"
#include "run/office_app.h"
#include "spell/accept_list.h"
#include "support/cp1251.h"
#include "support/text_encoding.h"
#include "ui/scan_view.h"

namespace lumek {

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The code points [from, from + n) of `text` as a QString.
QString Part(const std::u32string& text, std::size_t from, std::size_t n) {
  if (from >= text.size()) return {};
  return QString::fromStdU32String(text.substr(from, n));
}

// The keys and what they do, as the window lists them.
constexpr const char* kKeysText =
    "F8 / Shift+F8 или ↓ / ↑ — следующая / предыдущая находка · Ctrl+F8 / Ctrl+Shift+F8 — серия · "
    "Enter — первая замена · Alt+1…5 — замена n · F2 — исправить вручную · F6 — принять слово (серию) · "
    "Del — пропустить находку · Shift+Del — пропустить серию · Ctrl+Z — отменить · Ctrl+S — сохранить · "
    "Ctrl+F — поиск · Ctrl++ / Ctrl+− — масштаб скана · Esc — закрыть";

}  // namespace

// The list: a row per series; a series of more than one finding opens to
// its findings.
class ReviewModel : public QAbstractItemModel {
 public:
  explicit ReviewModel(const front::Review& review, QObject* parent) : QAbstractItemModel(parent), review_(review) {}
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // The row of a shown finding.
  QModelIndex IndexOfShown(std::size_t k) const {
    if (k >= review_.shown()) return {};
    const std::size_t g = review_.group_of(k);
    const auto& members = review_.groups()[g].members;
    if (members.size() == 1) return index(static_cast<int>(g), 0);
    const std::size_t item = review_.shown_item(k);
    for (std::size_t r = 0; r < members.size(); ++r)
      if (members[r] == item) return index(static_cast<int>(r), 0, index(static_cast<int>(g), 0));
    return {};
  }
  // The shown finding of a row: a series' row stands for its first.
  std::size_t ShownOf(const QModelIndex& index) const {
    if (!index.isValid()) return review_.shown();
    const auto& groups = review_.groups();
    if (index.internalId() == 0) {
      const auto g = static_cast<std::size_t>(index.row());
      return g < groups.size() ? review_.ShownIndexOf(groups[g].members.front()) : review_.shown();
    }
    const std::size_t g = index.internalId() - 1;
    return review_.ShownIndexOf(groups[g].members[static_cast<std::size_t>(index.row())]);
  }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
    if (row < 0 || column < 0 || column >= kColumns) return {};
    if (!parent.isValid()) return createIndex(row, column, quintptr{0});
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
  }
  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr{0});
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    if (!parent.isValid()) return static_cast<int>(review_.groups().size());
    if (parent.internalId() != 0 || parent.column() != 0) return 0;
    const auto& members = review_.groups()[static_cast<std::size_t>(parent.row())].members;
    return members.size() > 1 ? static_cast<int>(members.size()) : 0;
  }
  int columnCount(const QModelIndex& = {}) const override { return kColumns; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const names[kColumns] = {"Место", "Вид", "Фрагмент", "Пояснение", "Замена"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromUtf8(names[section]);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const auto& groups = review_.groups();
    const bool series_row = index.internalId() == 0 && groups[static_cast<std::size_t>(index.row())].members.size() > 1;
    const std::size_t item = index.internalId() == 0
                                 ? groups[static_cast<std::size_t>(index.row())].members.front()
                                 : groups[index.internalId() - 1].members[static_cast<std::size_t>(index.row())];
    const front::ReviewItem& f = review_.items()[item];
    const front::Review::Group& group = groups[index.internalId() == 0 ? static_cast<std::size_t>(index.row())
                                                                        : index.internalId() - 1];
    switch (index.column()) {
      case 0:
        if (series_row) return QStringLiteral("серия: %1").arg(group.members.size());
        return f.column > 0 ? QStringLiteral("%1:%2").arg(f.line).arg(f.column) : QString::number(f.line);
      case 1:
        return Q(f.message);
      case 2:
        return series_row ? QStringLiteral("«%1» ×%2").arg(Q(f.fragment)).arg(group.count) : Q(f.fragment);
      case 3:
        return Q(f.explanation);
      case 4:
        return f.replacements.empty() ? QString() : Q(f.replacements.front().text);
      default:
        return {};
    }
  }

 private:
  static constexpr int kColumns = 5;
  const front::Review& review_;
};

ReviewWindow::ReviewWindow(ReviewSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window), setup_(std::move(setup)) {
  setObjectName(QStringLiteral("fmReview"));
  sha256_ = setup_.source.sha256;
  review_ = std::make_unique<front::Review>(setup_.source.items);
  text_ = std::make_unique<front::EditedText>([this](std::int64_t line, std::string* text) {
    if (line < 1 || static_cast<std::size_t>(line) > setup_.lines.size()) return false;
    *text = setup_.lines[static_cast<std::size_t>(line - 1)];
    return true;
  });
  if (!setup_.state_path.empty() && !setup_.source_changed)
    front::LoadReviewState(setup_.state_path, setup_.source.path, setup_.source.sha256, review_.get());
  CreateControls();
  AddKeys();
  Refresh();
}

// The members go before QWidget's destructor hides the window, whose
// list would then ask the model about a review already freed: the list
// lets go of the model first.
ReviewWindow::~ReviewWindow() {
  if (list_ != nullptr) list_->setModel(nullptr);
}

void ReviewWindow::CreateControls() {
  auto* layout = new QVBoxLayout(this);

  changed_banner_ = new QLabel(this);
  changed_banner_->setObjectName(QStringLiteral("SourceChanged"));
  changed_banner_->setWordWrap(true);
  changed_banner_->setStyleSheet(QStringLiteral("background:#fff3c4; padding:4px"));
  changed_banner_->setText(QStringLiteral(
      "Текст изменился после проверки: места находок могут не совпадать, исправления не записываются."));
  rerun_ = new QPushButton(QStringLiteral("Проверить заново"), this);
  rerun_->setObjectName(QStringLiteral("Rerun"));
  connect(rerun_, &QPushButton::clicked, this, [this] {
    if (setup_.rerun) setup_.rerun();
  });
  auto* banner = new QHBoxLayout;
  banner->addWidget(changed_banner_, 1);
  banner->addWidget(rerun_);
  layout->addLayout(banner);
  changed_banner_->setVisible(setup_.source_changed);
  rerun_->setVisible(setup_.source_changed && static_cast<bool>(setup_.rerun));

  auto* filters = new QHBoxLayout;
  kind_filter_ = new QComboBox(this);
  kind_filter_->setObjectName(QStringLiteral("KindFilter"));
  kind_filter_->addItem(QStringLiteral("Все виды"), QString());
  kind_filter_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  kind_filter_->setMinimumContentsLength(18);
  std::set<std::string> seen;
  for (const front::ReviewItem& item : setup_.source.items) {
    if (seen.insert(item.kind_id).second) kind_filter_->addItem(Q(item.message), Q(item.kind_id));
  }
  text_filter_ = new QLineEdit(this);
  text_filter_->setObjectName(QStringLiteral("TextFilter"));
  text_filter_->setPlaceholderText(QStringLiteral("Поиск в находках (Ctrl+F)"));
  text_filter_->setClearButtonEnabled(true);
  order_ = new QComboBox(this);
  order_->setObjectName(QStringLiteral("Order"));
  order_->addItem(QStringLiteral("По месту в тексте"));
  order_->addItem(QStringLiteral("По размеру серии"));
  filters->addWidget(new QLabel(QStringLiteral("Вид:"), this));
  filters->addWidget(kind_filter_);
  filters->addWidget(text_filter_, 1);
  filters->addWidget(new QLabel(QStringLiteral("Порядок:"), this));
  filters->addWidget(order_);
  layout->addLayout(filters);
  connect(kind_filter_, &QComboBox::currentIndexChanged, this, &ReviewWindow::FilterChanged);
  connect(text_filter_, &QLineEdit::textChanged, this, &ReviewWindow::FilterChanged);
  connect(order_, &QComboBox::currentIndexChanged, this, [this](int i) {
    review_->SetOrder(i == 1 ? front::Review::Order::kSeriesSize : front::Review::Order::kPlace);
    Refresh();
  });

  auto* splitter = splitter_ = new QSplitter(Qt::Vertical, this);
  list_ = new QTreeView(splitter);
  list_->setObjectName(QStringLiteral("Findings"));
  list_->setUniformRowHeights(true);
  list_->setRootIsDecorated(true);
  list_->setAllColumnsShowFocus(true);
  model_ = new ReviewModel(*review_, this);
  list_->setModel(model_);
  list_->header()->setStretchLastSection(false);
  list_->setColumnWidth(0, 80);
  list_->setColumnWidth(1, 170);
  list_->setColumnWidth(2, 140);
  list_->setColumnWidth(3, 260);
  list_->setColumnWidth(4, 110);
  list_->installEventFilter(this);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &ReviewWindow::ListCurrentChanged);

  // The scan between the list and the text, when the finding's page image is found.
  scan_ = new ScanView(splitter);
  scan_->hide();

  auto* lower = new QWidget(splitter);
  auto* lower_layout = new QVBoxLayout(lower);
  lower_layout->setContentsMargins(0, 0, 0, 0);
  context_ = new QTextBrowser(lower);
  context_->setObjectName(QStringLiteral("Context"));
  context_->setFocusPolicy(Qt::NoFocus);
  explanation_ = new QLabel(lower);
  explanation_->setObjectName(QStringLiteral("Explanation"));
  explanation_->setWordWrap(true);
  replacements_ = new QListWidget(lower);
  replacements_->setObjectName(QStringLiteral("Replacements"));
  // Room for three replacements; the text above takes the rest.
  replacements_->setMaximumHeight(replacements_->fontMetrics().height() * 3 + 2 * replacements_->frameWidth() + 6);
  replacements_->setFocusPolicy(Qt::NoFocus);
  connect(replacements_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ApplyReplacement(replacements_->row(item)); });
  auto* edit_row = new QHBoxLayout;
  hand_edit_ = new QLineEdit(lower);
  hand_edit_->setObjectName(QStringLiteral("HandEdit"));
  auto* apply_edit = new QPushButton(QStringLiteral("Исправить"), lower);
  connect(hand_edit_, &QLineEdit::returnPressed, this, &ReviewWindow::ApplyHandEdit);
  connect(apply_edit, &QPushButton::clicked, this, &ReviewWindow::ApplyHandEdit);
  edit_row->addWidget(new QLabel(QStringLiteral("Исправить на (F2):"), lower));
  edit_row->addWidget(hand_edit_, 1);
  edit_row->addWidget(apply_edit);
  lower_layout->addWidget(context_, 1);
  lower_layout->addWidget(explanation_);
  lower_layout->addWidget(replacements_);
  lower_layout->addLayout(edit_row);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setStretchFactor(2, 2);
  layout->addWidget(splitter, 1);

  // Two rows, so that the window keeps inside 1280×800 at 150 %.
  auto* buttons = new QHBoxLayout;
  auto* file_buttons = new QHBoxLayout;
  const std::pair<const char*, void (ReviewWindow::*)()> actions[] = {
      {"Принять слово (F6)", &ReviewWindow::AcceptWord},
      {"Пропустить (Del)", &ReviewWindow::IgnoreFinding},
      {"Пропустить серию (Shift+Del)", &ReviewWindow::IgnoreSeries},
      {"Отменить (Ctrl+Z)", &ReviewWindow::Undo},
  };
  for (const auto& [label, slot] : actions) {
    auto* b = new QPushButton(QString::fromUtf8(label), this);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  file_buttons->addStretch(1);
  const QString backup = QFileInfo(QString::fromStdString(setup_.source.path)).fileName() + QLatin1Char('~');
  keep_backup_ = new QCheckBox(QStringLiteral("Прежний файл в %1").arg(backup), this);
  keep_backup_->setObjectName(QStringLiteral("KeepBackup"));
  keep_backup_->setChecked(true);
  keep_backup_->setToolTip(QStringLiteral("Прежний файл сохраняется рядом, с ~ в конце имени"));
  file_buttons->addWidget(keep_backup_);
  save_ = new QPushButton(QStringLiteral("Сохранить (Ctrl+S)"), this);
  save_->setObjectName(QStringLiteral("Save"));
  save_->setFocusPolicy(Qt::NoFocus);
  connect(save_, &QPushButton::clicked, this, &ReviewWindow::Save);
  file_buttons->addWidget(save_);
  auto* close = new QPushButton(QStringLiteral("Закрыть (Esc)"), this);
  close->setFocusPolicy(Qt::NoFocus);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  file_buttons->addWidget(close);
  layout->addLayout(buttons);
  layout->addLayout(file_buttons);
  if (!setup_.text_file) {
    save_->setEnabled(setup_.document_copy || static_cast<bool>(setup_.save_page_copy) ||
                      static_cast<bool>(setup_.save_book_copies));
    keep_backup_->setEnabled(false);
  }
  if (setup_.document_copy) {
    // The document itself is never written: the fixes go to a copy.
    keep_backup_->hide();
    save_->setText(QStringLiteral("Сохранить копию (Ctrl+S)"));
    save_->setToolTip(QStringLiteral("Исправленная копия: %1")
                          .arg(QString::fromStdString(front::CorrectedCopyPath(setup_.source.path))));
  }
  if (setup_.save_page_copy && !setup_.text_file) {
    // Nor is the page file: its fixes go to a corrected copy beside it.
    keep_backup_->hide();
    save_->setText(QStringLiteral("Сохранить копию (Ctrl+S)"));
    save_->setToolTip(QStringLiteral("Исправленная копия: %1")
                          .arg(QString::fromStdString(lumek::CorrectedCopyPath(setup_.source.path))));
  }
  if (setup_.save_book_copies) {
    // A book's page files neither: each fixed one gets its corrected copy.
    keep_backup_->hide();
    save_->setText(QStringLiteral("Сохранить копии (Ctrl+S)"));
    save_->setToolTip(QStringLiteral("Исправленная копия каждого исправленного файла страниц рядом с ним: %1")
                          .arg(QString::fromStdString(lumek::CorrectedCopyPath(setup_.source.path))));
  }
  if (setup_.office != nullptr) {
    save_->hide();
    keep_backup_->hide();
  }

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("Status"));
  status_->setWordWrap(true);
  layout->addWidget(status_);
  if (setup_.office != nullptr)
    SetStatus(QStringLiteral("Открытый документ: исправление вносится в него сразу, одним шагом его отмены; "
                             "ЛУМЕК документ не сохраняет."));
  auto* keys = new QLabel(QString::fromUtf8(kKeysText), this);
  keys->setObjectName(QStringLiteral("Keys"));
  keys->setWordWrap(true);
  QFont small = keys->font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  keys->setFont(small);
  layout->addWidget(keys);

  // 1280×800 at 150 %: the window and its frame keep inside the screen.
  // Findings on scanned pages: room for the scan as well, where there is.
  const bool scanned = std::any_of(setup_.source.items.begin(), setup_.source.items.end(),
                                   [](const front::ReviewItem& item) { return item.box && !item.image.empty(); });
  QSize size(840, scanned ? 640 : 520);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableSize() - QSize(16, 48));
  resize(size.expandedTo(minimumSizeHint()));
}

void ReviewWindow::AddKeys() {
  const std::pair<QKeySequence, std::function<void()>> keys[] = {
      {QKeySequence(Qt::Key_F8), [this] { NextFinding(); }},
      {QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { PreviousFinding(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_F8), [this] { NextSeries(); }},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8), [this] { PreviousSeries(); }},
      {QKeySequence(Qt::Key_F2), [this] { hand_edit_->setFocus(); hand_edit_->selectAll(); }},
      {QKeySequence(Qt::Key_F6), [this] { AcceptWord(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Undo(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_F), [this] { text_filter_->setFocus(); text_filter_->selectAll(); }},
      {QKeySequence(Qt::Key_Escape), [this] { close(); }},
      {QKeySequence(QKeySequence::ZoomIn), [this] { scan_->ZoomIn(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { scan_->ZoomIn(); }},
      {QKeySequence(QKeySequence::ZoomOut), [this] { scan_->ZoomOut(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_0), [this] { scan_->SetZoom(1); }},
  };
  for (const auto& [sequence, action] : keys) {
    auto* shortcut = new QShortcut(sequence, this);
    connect(shortcut, &QShortcut::activated, this, action);
  }
  for (int n = 0; n < 5; ++n) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | (Qt::Key_1 + n)), this);
    connect(shortcut, &QShortcut::activated, this, [this, n] { ApplyReplacement(n); });
  }
}

bool ReviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain) {
      ApplyReplacement(0);
      return true;
    }
    if (key->key() == Qt::Key_Delete) {
      if (key->modifiers() & Qt::ShiftModifier) {
        IgnoreSeries();
      } else {
        IgnoreFinding();
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QString ReviewWindow::StatusText() const { return status_->text(); }

void ReviewWindow::SetStatus(const QString& text, bool error) {
  status_->setText(text);
  status_->setStyleSheet(error ? QStringLiteral("color:#a00000") : QString());
}

void ReviewWindow::FilterChanged() {
  review_->SetFilter(kind_filter_->currentData().toString().toStdString(), text_filter_->text().toStdString());
  Refresh();
}

void ReviewWindow::Refresh() {
  model_->Reset();
  SelectCurrentInList();
  ShowCurrent();
}

void ReviewWindow::SelectCurrentInList() {
  const QModelIndex index = model_->IndexOfShown(review_->position());
  if (!index.isValid()) return;
  selecting_ = true;
  if (index.parent().isValid()) list_->expand(index.parent());
  list_->setCurrentIndex(index);
  list_->scrollTo(index);
  selecting_ = false;
}

void ReviewWindow::ListCurrentChanged() {
  if (selecting_) return;
  const std::size_t k = model_->ShownOf(list_->currentIndex());
  if (k >= review_->shown()) return;
  review_->Select(k);
  ShowCurrent();
}

bool ReviewWindow::LineNow(std::int64_t line, std::string* text) const { return text_->Current(line, text); }

void ReviewWindow::ShowCurrent() {
  const front::ReviewItem* f = review_->current();
  if (f == nullptr) {
    setWindowTitle(QStringLiteral("ЛУМЕК — находок нет"));
    context_->clear();
    explanation_->clear();
    replacements_->clear();
    hand_edit_->clear();
    ShowScan(nullptr);
    return;
  }
  setWindowTitle(QStringLiteral("ЛУМЕК — находка %1 из %2").arg(review_->position() + 1).arg(review_->shown()));
  // The paragraph and its neighbours, the finding marked.
  QString html;
  for (std::int64_t n = f->line - 1; n <= f->line + 1; ++n) {
    std::string line;
    if (!LineNow(n, &line)) continue;
    const std::u32string text = front::Utf8ToCodePoints(line);
    QString shown;
    if (n == f->line && f->column > 0) {
      const auto from = static_cast<std::size_t>(f->column - 1), count = static_cast<std::size_t>(f->length);
      shown = Part(text, 0, from).toHtmlEscaped() +
              QStringLiteral("<span style=\"background:#ffd54f; font-weight:bold\">") +
              Part(text, from, count).toHtmlEscaped() + QStringLiteral("</span>") +
              Part(text, from + count, std::u32string::npos).toHtmlEscaped();
    } else {
      shown = QString::fromStdU32String(text).toHtmlEscaped();
    }
    const QString style = n == f->line ? QStringLiteral("") : QStringLiteral(" style=\"color:#666\"");
    html += QStringLiteral("<p%1><small>%2</small>&nbsp; %3</p>").arg(style).arg(n).arg(shown);
  }
  if (html.isEmpty()) html = QStringLiteral("<p><i>Строки %1 нет в тексте.</i></p>").arg(f->line);
  context_->setHtml(html);
  explanation_->setText(QStringLiteral("<b>%1.</b> %2").arg(Q(f->message).toHtmlEscaped(),
                                                             Q(f->explanation).toHtmlEscaped()));
  replacements_->clear();
  int n = 1;
  for (const front::ReviewReplacement& r : f->replacements) {
    if (n > 5) break;
    replacements_->addItem(QStringLiteral("Alt+%1  %2").arg(n++).arg(Q(r.text)));
  }
  if (f->replacements.empty()) replacements_->addItem(QStringLiteral("Замен нет: исправьте вручную (F2)"));
  hand_edit_->setText(Q(f->replacements.empty() ? f->fragment : f->replacements.front().text));
  ShowScan(f);
  if (setup_.office != nullptr) {
    int begin = 0, count = 0;
    OfficeSpan(f->line, f->column, f->length, &begin, &count);
    if (Status s = setup_.office->SelectText(static_cast<int>(f->line), begin, count); !s.ok())
      SetStatus(QString::fromStdString(Cp1251ToUtf8(s.message())), true);
  }
}

void ReviewWindow::ShowScan(const front::ReviewItem* f) {
  // No image, none found or none readable: the scan is not shown, and that is no error.
  // A box in the page file's units (no pixels known) marks no part of the image either.
  const std::string image = f != nullptr && f->box && f->box_unit.empty()
                                ? front::FindPageImage(setup_.source, f->image, f->page_file)
                                : std::string();
  if (image.empty()) {
    scan_->hide();
    return;
  }
  QString caption = QStringLiteral("Скан");
  if (f->page > 0) caption += QStringLiteral(", стр. %1").arg(f->page);
  if (f->confidence) caption += QStringLiteral(" · уверенность %1 %").arg(std::lround(*f->confidence * 100));
  const QRect box(f->box->x, f->box->y, f->box->width, f->box->height);
  const bool shown = scan_->ShowBox(QString::fromStdString(image), box, caption);
  scan_->setVisible(shown);
  if (shown && !scan_sized_) {
    // About a fifth of the splitter's height for the scan, taken from the list's share.
    splitter_->setSizes({650, 450, 900});
    scan_sized_ = true;
  }
}

void ReviewWindow::OfficeSpan(std::int64_t line, int column, int length, int* begin, int* count) const {
  *begin = *count = 0;
  if (line < 1 || static_cast<std::size_t>(line) > setup_.office_paragraphs.size()) return;
  const std::vector<std::size_t> starts = CharacterStarts(setup_.office_paragraphs[static_cast<std::size_t>(line - 1)]);
  const std::size_t characters = starts.size() - 1;
  if (column < 1) {  // the line as a whole
    *count = static_cast<int>(starts.back());
    return;
  }
  const std::size_t first = std::min(characters, static_cast<std::size_t>(column - 1));
  const std::size_t last = std::min(characters, first + static_cast<std::size_t>(std::max(length, 0)));
  *begin = static_cast<int>(starts[first]);
  *count = static_cast<int>(starts[last] - starts[first]);
}

void ReviewWindow::RereadParagraph(std::int64_t line) {
  std::u16string text;
  if (!setup_.office->ParagraphText(static_cast<int>(line), &text).ok()) return;
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  const std::string raw = Utf16ToUtf8(text);
  std::string cp1251, normalized;
  Utf8LineToCp1251(raw, &cp1251, &normalized);
  const auto i = static_cast<std::size_t>(line - 1);
  if (i < setup_.office_paragraphs.size()) setup_.office_paragraphs[i] = raw;
  if (i < setup_.lines.size()) setup_.lines[i] = normalized;
}

void ReviewWindow::NextFinding() {
  if (review_->Next()) {
    SelectCurrentInList();
    ShowCurrent();
  }
}

void ReviewWindow::PreviousFinding() {
  if (review_->Previous()) {
    SelectCurrentInList();
    ShowCurrent();
  }
}

void ReviewWindow::NextSeries() {
  if (review_->NextSeries()) {
    SelectCurrentInList();
    ShowCurrent();
  }
}

void ReviewWindow::PreviousSeries() {
  if (review_->PreviousSeries()) {
    SelectCurrentInList();
    ShowCurrent();
  }
}

bool ReviewWindow::Fix(int column, int length, const std::string& replacement) {
  const front::ReviewItem* f = review_->current();
  if (f == nullptr) return false;
  if (!setup_.text_file && !setup_.document_copy && !setup_.save_page_copy && !setup_.save_book_copies &&
      setup_.office == nullptr) {
    SetStatus(QStringLiteral("Исправления записываются только в текстовый файл и в открытый документ; "
                             "этот документ правьте в его программе."),
              true);
    return false;
  }
  if (setup_.source_changed) {
    SetStatus(QStringLiteral("Текст изменился после проверки: сначала проверьте его заново."), true);
    return false;
  }
  std::string line;
  if (!LineNow(f->line, &line)) return false;
  const std::u32string now = front::Utf8ToCodePoints(line);
  const auto at = static_cast<std::size_t>(f->column - 1);
  // The finding's fragment must stand where the finding says.
  if (f->column < 1 || at + static_cast<std::size_t>(f->length) > now.size() ||
      front::CodePointsToUtf8(now.substr(at, static_cast<std::size_t>(f->length))) != f->fragment) {
    SetStatus(QStringLiteral("Здесь уже другой текст: исправление не внесено."), true);
    return false;
  }
  if (column < 1 || static_cast<std::size_t>(column - 1 + length) > now.size()) return false;
  // Only what differs is replaced.
  std::u32string old_text = now.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
  std::u32string new_text = front::Utf8ToCodePoints(replacement);
  std::size_t head = 0;
  while (head < old_text.size() && head < new_text.size() && old_text[head] == new_text[head]) ++head;
  std::size_t tail = 0;
  while (tail < old_text.size() - head && tail < new_text.size() - head &&
         old_text[old_text.size() - 1 - tail] == new_text[new_text.size() - 1 - tail])
    ++tail;
  const std::u32string old_part = old_text.substr(head, old_text.size() - head - tail);
  const std::u32string new_part = new_text.substr(head, new_text.size() - head - tail);
  if (old_part.empty() && new_part.empty()) {
    SetStatus(QStringLiteral("Замена совпадает с текстом: исправлять нечего."));
    return false;
  }
  const int fix_column = column + static_cast<int>(head);
  if (setup_.office != nullptr) {
    // Into the open document at once, as one step of its undo.
    int begin = 0, count = 0;
    OfficeSpan(f->line, fix_column, static_cast<int>(old_part.size()), &begin, &count);
    std::u16string old_u16;
    {
      const std::u32string raw = front::Utf8ToCodePoints(setup_.office_paragraphs[static_cast<std::size_t>(f->line - 1)]);
      const QString old_q = QString::fromStdU32String(raw.substr(static_cast<std::size_t>(begin),
                                                                 static_cast<std::size_t>(count)));
      old_u16 = old_q.toStdU16String();
    }
    const std::u16string new_u16 = QString::fromStdU32String(new_part).toStdU16String();
    if (Status s = setup_.office->ReplaceText(static_cast<int>(f->line), begin, count, new_u16); !s.ok()) {
      SetStatus(QString::fromStdString(Cp1251ToUtf8(s.message())), true);
      return false;
    }
    office_fixes_.push_back({f->line, begin, static_cast<int>(new_part.size()), old_u16});
    RereadParagraph(f->line);
  } else if (!text_->Replace(f->line, fix_column, static_cast<int>(old_part.size()),
                             front::CodePointsToUtf8(old_part), front::CodePointsToUtf8(new_part))) {
    return false;
  }
  const std::size_t item = review_->current_item();
  const int shift = static_cast<int>(new_text.size()) - static_cast<int>(old_text.size());
  if (setup_.recheck) {
    std::string fixed_line;
    LineNow(f->line, &fixed_line);
    const std::vector<front::ReviewItem> again = setup_.recheck(fixed_line);
    review_->Fixed(item, &again, shift);
  } else {
    review_->Fixed(item, nullptr, shift);
  }
  SetStatus(setup_.office != nullptr ? QStringLiteral("Исправлено в документе (его отмена — Ctrl+Z здесь или в нём); "
                                                     "документ не сохранён.")
                                     : QStringLiteral("Исправлено; не сохранено (Ctrl+S)."));
  Refresh();
  KeepState();
  return true;
}

void ReviewWindow::ApplyReplacement(int n) {
  const front::ReviewItem* f = review_->current();
  if (f == nullptr) return;
  if (n < 0 || static_cast<std::size_t>(n) >= f->replacements.size()) {
    SetStatus(QStringLiteral("Замены %1 нет: исправьте вручную (F2).").arg(n + 1), true);
    return;
  }
  const front::ReviewReplacement r = f->replacements[static_cast<std::size_t>(n)];
  Fix(r.column, r.length, r.text);
}

void ReviewWindow::ApplyHandEdit() {
  const front::ReviewItem* f = review_->current();
  if (f == nullptr) return;
  if (f->column < 1) {
    SetStatus(QStringLiteral("Находка о строке целиком: у неё нет места для исправления."), true);
    return;
  }
  if (Fix(f->column, f->length, hand_edit_->text().toStdString())) list_->setFocus();
}

void ReviewWindow::AcceptWord() {
  const front::ReviewItem* f = review_->current();
  if (f == nullptr) return;
  // The word the finding stands in.
  std::string line;
  std::u32string word = front::Utf8ToCodePoints(f->fragment);
  if (f->column > 0 && LineNow(f->line, &line)) {
    const std::u32string text = front::Utf8ToCodePoints(line);
    auto in_word = [&](std::size_t i) {
      const QChar c = QChar(static_cast<char16_t>(text[i]));
      return text[i] < 0x10000 && (c.isLetterOrNumber() || text[i] == U'-');
    };
    std::size_t from = static_cast<std::size_t>(f->column - 1);
    std::size_t to = std::min(text.size(), from + static_cast<std::size_t>(f->length));
    while (from > 0 && in_word(from - 1)) --from;
    while (to < text.size() && in_word(to)) ++to;
    if (to > from) word = text.substr(from, to - from);
  }
  const std::string utf8 = front::CodePointsToUtf8(word);
  if (Status s = AcceptList::AppendToFile(setup_.accept_file, Utf8ToCp1251(utf8)); !s.ok()) {
    SetStatus(QString::fromStdString(Cp1251ToUtf8(s.message())), true);
    return;
  }
  review_->AcceptSeries(review_->current_item());
  accepted_.push_back(utf8);
  SetStatus(QStringLiteral("«%1» — в списке допустимых слов; серия убрана.").arg(Q(utf8)));
  Refresh();
  KeepState();
}

void ReviewWindow::IgnoreFinding() {
  if (review_->current() == nullptr) return;
  review_->Ignore(review_->current_item());
  SetStatus(QStringLiteral("Находка пропущена."));
  Refresh();
  KeepState();
}

void ReviewWindow::IgnoreSeries() {
  if (review_->current() == nullptr) return;
  review_->IgnoreSeries(review_->current_item());
  SetStatus(QStringLiteral("Серия пропущена в этом тексте."));
  Refresh();
  KeepState();
}

void ReviewWindow::Undo() {
  const front::Review::Action action = review_->LastAction();
  if (action == front::Review::Action::kNone) {
    SetStatus(QStringLiteral("Отменять нечего."));
    return;
  }
  if (action == front::Review::Action::kFix) {
    if (setup_.office != nullptr && !office_fixes_.empty()) {
      // The new text back to what stood there, as another step of the document's undo.
      const OfficeFix fix = office_fixes_.back();
      office_fixes_.pop_back();
      if (Status s = setup_.office->ReplaceText(static_cast<int>(fix.line), fix.begin, fix.length, fix.old_text);
          !s.ok()) {
        SetStatus(QString::fromStdString(Cp1251ToUtf8(s.message())), true);
        return;
      }
      RereadParagraph(fix.line);
    } else {
      text_->Undo();
    }
  }
  review_->Undo();
  if (action == front::Review::Action::kAccept && !accepted_.empty()) {
    SetStatus(QStringLiteral("Серия вернулась; «%1» осталось в списке допустимых слов (его правят в «Ещё…»).")
                  .arg(Q(accepted_.back())));
    accepted_.pop_back();
  } else {
    SetStatus(QStringLiteral("Отменено."));
  }
  Refresh();
  KeepState();
}

void ReviewWindow::Save() {
  if (!setup_.text_file && !setup_.document_copy && !setup_.save_page_copy && !setup_.save_book_copies) return;
  if (text_->empty()) {
    SetStatus(QStringLiteral("Исправлений нет."));
    return;
  }
  if (setup_.save_book_copies) {
    std::vector<std::string> copies;
    if (Status s = setup_.save_book_copies(text_->edits(), &copies); !s.ok()) {
      SetStatus(QString::fromStdString(Cp1251ToUtf8(s.message())), true);
      return;
    }
    QStringList names;
    for (const std::string& copy : copies) names << QString::fromStdString(copy);
    SetStatus(QStringLiteral("Исправленные копии записаны (%1): %2 (сами файлы страниц не изменены).")
                  .arg(copies.size())
                  .arg(names.join(QStringLiteral(", "))));
    return;
  }
  if (setup_.save_page_copy && !setup_.text_file) {
    std::string copy;
    if (Status s = setup_.save_page_copy(setup_.source.path, text_->edits(), sha256_, &copy); !s.ok()) {
      SetStatus(QString::fromStdString(Cp1251ToUtf8(s.message())), true);
      return;
    }
    SetStatus(QStringLiteral("Исправленная копия записана: %1 (сам файл страниц не изменён).")
                  .arg(QString::fromStdString(copy)));
    return;
  }
  if (setup_.document_copy) {
    const std::string copy = front::CorrectedCopyPath(setup_.source.path);
    if (Status s = front::SaveDocumentCopy(setup_.source.path, copy, text_->edits(), sha256_); !s.ok()) {
      SetStatus(QString::fromStdString(Cp1251ToUtf8(s.message())), true);
      return;
    }
    SetStatus(QStringLiteral("Исправленная копия записана: %1 (сам документ не изменён).")
                  .arg(QString::fromStdString(copy)));
    return;
  }
  front::SaveTextOptions options;
  options.encoding = setup_.encoding;
  options.expected_sha256 = sha256_;
  options.keep_backup = keep_backup_->isChecked();
  std::string written;
  const Status s = front::SaveTextEdits(setup_.source.path, text_->edits(), options, &written);
  if (!s.ok()) {
    SetStatus(QString::fromStdString(Cp1251ToUtf8(s.message())), true);
    return;
  }
  std::size_t fixes = 0;
  for (const auto& [line, edits] : text_->edits()) fixes += edits.size();
  text_->Rebase();
  sha256_ = written;
  SetStatus(QStringLiteral("Сохранено исправлений: %1, в %2.")
                .arg(fixes)
                .arg(QString::fromStdString(setup_.source.path)));
}

void ReviewWindow::KeepState() {
  if (setup_.state_path.empty() || setup_.source_changed || setup_.source.path.empty()) return;
  front::SaveReviewState(setup_.state_path, setup_.source.path, setup_.source.sha256, *review_);
}

void ReviewWindow::closeEvent(QCloseEvent* event) {
  KeepState();
  QWidget::closeEvent(event);
}

}  // namespace lumek
