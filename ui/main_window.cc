#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMoveEvent>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <type_traits>

#include "spell/accept_list.h"
#include "spell/spell.h"
#include "support/cp1251.h"
#include "support/ini.h"
#include "support/messages.h"
#include "ui/desktop.h"
#include "ui/review_window.h"
#include "ui/shell/contact.h"
#include "ui/shell/file_vers.h"
#include "ui/shell/window_snap.h"
#include "ui/texts.h"

namespace lumek {
namespace {

constexpr int kClientWidth = 488;
constexpr int kClientHeight = 354;
// Qt's key code of a letter outside Latin-1 is its capital's code point.
constexpr int kKeyCyrillicShcha = 0x0429;  // Щ, on the key of the Latin O
constexpr int kCaptionTicks = 10;  // TimeCap's countdown: 11 ticks in all
const QColor kLinkColour(0x00, 0x00, 0x80);  // navy

// Shows the hourglass while it lives.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

template <typename T>
T* Make(QWidget* parent, const char* name, const QString& caption, const QString& hint, int x, int y,
        int width, int height) {
  T* w = new T(parent);
  w->setObjectName(QLatin1String(name));
  if constexpr (!std::is_same_v<T, QLineEdit> && !std::is_same_v<T, QToolButton>) w->setText(caption);
  if (!hint.isEmpty()) w->setToolTip(hint);
  w->setGeometry(x, y, width, height);
  return w;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, int x, int y,
                     int width, int height) {
  auto* g = new QGroupBox(caption, parent);
  g->setObjectName(QLatin1String(name));
  g->setGeometry(x, y, width, height);
  return g;
}

// The width an option button needs for its indicator and caption.
int NeededWidth(const QAbstractButton* b) {
  const QStyle* style = b->style();
  int needed = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
  if (qobject_cast<const QRadioButton*>(b) != nullptr) {
    needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
  } else {
    needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
  }
  return needed;
}

// The desktop's fonts are wider than the ones the places were made for: a
// caption that does not fit its control is set a little closer, so the
// control keeps its place and size and the caption shows whole.
void FitCaption(QAbstractButton* b) {
  const int visible = std::min(b->width(), b->parentWidget()->contentsRect().right() - b->x() + 1);
  for (int spacing = 98; spacing >= 86 && NeededWidth(b) > visible; spacing -= 2) {
    QFont font = b->font();
    font.setLetterSpacing(QFont::PercentageSpacing, spacing);
    b->setFont(font);
  }
}

QIcon OpenFolderIcon(const QStyle* style) {
  for (const char* name : {"folder-open", "document-open"}) {
    const QIcon icon = QIcon::fromTheme(QLatin1String(name));
    if (!icon.isNull()) return icon;
  }
  return style->standardIcon(QStyle::SP_DirOpenIcon);
}

}  // namespace

TfmMain::TfmMain(StartupValues startup, Desktop* desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      startup_(std::move(startup)),
      desktop_(desktop) {
  setObjectName(QStringLiteral("fmMain"));
  CreateControls();
  SetTabOrder();
  FormCreate();
}

TfmMain::~TfmMain() = default;

void TfmMain::CreateControls() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  setFont(font);
  setFixedSize(kClientWidth, kClientHeight);
  setWindowTitle(FromCp1251(msg::kLongTitle));
  setAcceptDrops(true);

  // Places and sizes in client pixels. A few radio buttons and check boxes
  // take all the room their group leaves, so that their text fits in the
  // desktop's sans-serif fonts.
  QFont bold = font;
  bold.setBold(true);
  btStart = Make<QPushButton>(this, "btStart", text::kStart, text::kStartHint, 391, 8, 89, 25);
  btStart->setFont(bold);
  btStop = Make<QPushButton>(this, "btStop", text::kStop, text::kStopHint, 391, 24, 89, 25);
  btStop->setFont(bold);
  btStop->hide();
  btClose = Make<QPushButton>(this, "btClose", text::kClose, text::kCloseHint, 391, 40, 89, 25);
  btAbout = Make<QPushButton>(this, "btAbout", text::kAbout, text::kAboutHint, 391, 80, 89, 25);
  default_button_ = btStart;
  btStart->setDefault(true);
  lbMail = Make<QLabel>(this, "lbMail", QString(), text::kMailHint, 391, 106, 55, 13);
  lbWeb = Make<QLabel>(this, "lbWeb", QString(), text::kWebHint, 391, 122, 69, 13);
  for (QLabel* link : {lbMail, lbWeb}) {
    QFont underlined = font;
    underlined.setUnderline(true);
    link->setFont(underlined);
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, kLinkColour);
    link->setPalette(p);
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
  }
  connect(btStart, &QPushButton::clicked, this, &TfmMain::btStartClick);
  connect(btStop, &QPushButton::clicked, this, &TfmMain::btStopClick);
  connect(btClose, &QPushButton::clicked, this, &TfmMain::btCloseClick);
  connect(btAbout, &QPushButton::clicked, this, &TfmMain::btAboutClick);

  gbFile = MakeGroup(this, "gbFile", text::kGroupFile, 8, 8, 377, 121);
  rbWord = Make<QRadioButton>(gbFile, "rbWord", text::kWord, text::kWordHint, 8, 16, 200, 17);
  rbTXT = Make<QRadioButton>(gbFile, "rbTXT", text::kTxt, text::kTxtHint, 8, 40, 200, 17);
  rbDBF = Make<QRadioButton>(gbFile, "rbDBF", text::kDbf, QString(), 8, 64, 200, 17);
  rbDBF->setEnabled(false);
  rbWord->setChecked(true);
  edFileName = Make<QLineEdit>(gbFile, "edFileName", QString(), QString(), 8, 88, 337, 21);
  edFileName->setAcceptDrops(false);  // a drop anywhere goes to the window
  sbOpen = Make<QToolButton>(gbFile, "sbOpen", QString(), text::kOpenHint, 344, 88, 23, 22);
  sbOpen->setAutoRaise(true);
  sbOpen->setFocusPolicy(Qt::NoFocus);
  sbOpen->setIcon(OpenFolderIcon(style()));
  sbOpen->setIconSize(QSize(16, 16));
  connect(sbOpen, &QToolButton::clicked, this, &TfmMain::sbOpenClick);
  // The free right part of the group, beside the source buttons.
  btExtra = Make<QPushButton>(gbFile, "btExtra", text::kExtra, text::kExtraHint, 296, 14, 73, 23);
  btExtra->setAutoDefault(false);
  connect(btExtra, &QPushButton::clicked, this, &TfmMain::btExtraClick);
  // Below it, once a run has kept its findings.
  btFindings = Make<QPushButton>(gbFile, "btFindings", text::kFindings, text::kFindingsHint, 296, 40, 73, 23);
  btFindings->setAutoDefault(false);
  btFindings->hide();
  connect(btFindings, &QPushButton::clicked, this, &TfmMain::btFindingsClick);
  connect(edFileName, &QLineEdit::textChanged, this, &TfmMain::edFileNameChange);
  // The field's colour follows the source selection, however it is made.
  for (QRadioButton* source : {rbWord, rbTXT, rbDBF})
    connect(source, &QRadioButton::toggled, this, &TfmMain::rbDBFClick);

  gbSpeed = MakeGroup(this, "gbSpeed", text::kGroupSpeed, 8, 136, 129, 73);
  rbFast = Make<QRadioButton>(gbSpeed, "rbFast", text::kFast, text::kFastHint, 8, 16, 97, 17);
  rbFull = Make<QRadioButton>(gbSpeed, "rbFull", text::kFull, text::kFullHint, 8, 32, 97, 17);
  rbAdv = Make<QRadioButton>(gbSpeed, "rbAdv", text::kAdv, text::kAdvHint, 8, 48, 97, 17);

  GroupBox2 = MakeGroup(this, "GroupBox2", text::kGroupTypos, 144, 136, 129, 56);
  rbKol1 = Make<QRadioButton>(GroupBox2, "rbKol1", text::kKol1, text::kKol1Hint, 8, 16, 97, 17);
  rbKol2 = Make<QRadioButton>(GroupBox2, "rbKol2", text::kKol2, text::kKol2Hint, 8, 32, 97, 17);
  cbCheckDouble = Make<QCheckBox>(this, "cbCheckDouble", text::kCheckDouble, text::kCheckDoubleHint,
                                  144, 192, 129, 17);

  gbRep = MakeGroup(this, "gbRep", text::kGroupReport, 280, 136, 201, 73);
  rbRepWord1 = Make<QRadioButton>(gbRep, "rbRepWord1", text::kRepWord1, text::kRepWord1Hint, 8, 16, 185, 17);
  rbRepWord2 = Make<QRadioButton>(gbRep, "rbRepWord2", text::kRepWord2, text::kRepWord2Hint, 8, 32, 185, 17);
  rbRepWord3 = Make<QRadioButton>(gbRep, "rbRepWord3", text::kRepWord3, text::kRepWord3Hint, 8, 48, 185, 17);

  gbSymb = MakeGroup(this, "gbSymb", text::kGroupSymbols, 8, 216, 265, 129);
  cbSymbRus = Make<QCheckBox>(gbSymb, "cbSymbRus", text::kSymbRus, text::kSymbRusHint, 8, 16, 121, 17);
  cbSymbRim = Make<QCheckBox>(gbSymb, "cbSymbRim", text::kSymbRim, text::kSymbRimHint, 24, 32, 128, 17);
  cbSymbNum = Make<QCheckBox>(gbSymb, "cbSymbNum", text::kSymbNum, text::kSymbNumHint, 136, 16, 105, 17);
  cbSymbNum0 = Make<QCheckBox>(gbSymb, "cbSymbNum0", text::kSymbNum0, text::kSymbNum0Hint, 152, 32, 105, 17);
  cbSymbLat = Make<QCheckBox>(gbSymb, "cbSymbLat", text::kSymbLat, text::kSymbLatHint, 8, 48, 121, 17);
  cbSymbPrep = Make<QCheckBox>(gbSymb, "cbSymbPrep", text::kSymbPrep, text::kSymbPrepHint, 136, 64, 127, 17);
  cbSymbOver = Make<QCheckBox>(gbSymb, "cbSymbOver", text::kSymbOver, text::kSymbOverHint, 8, 64, 121, 17);
  edSymbOver = Make<QLineEdit>(gbSymb, "edSymbOver", QString(), QString(), 24, 80, 225, 21);
  edSymbOver->setAcceptDrops(false);
  cbSymbNumb = Make<QCheckBox>(gbSymb, "cbSymbNumb", text::kSymbNumb, text::kSymbNumbHint, 152, 48, 105, 17);
  cbSymbBeginEnd = Make<QCheckBox>(gbSymb, "cbSymbBeginEnd", text::kSymbBeginEnd, text::kSymbBeginEndHint,
                                   8, 104, 241, 17);

  gbRepDic = MakeGroup(this, "gbRepDic", text::kGroupWordLists, 280, 216, 201, 129);
  cbRepDicTire = Make<QCheckBox>(gbRepDic, "cbRepDicTire", text::kRepDicTire, text::kRepDicTireHint, 8, 16, 185, 17);
  cbRepDicLike = Make<QCheckBox>(gbRepDic, "cbRepDicLike", text::kRepDicLike, text::kRepDicLikeHint, 8, 32, 185, 17);
  cbRepDicLat = Make<QCheckBox>(gbRepDic, "cbRepDicLat", text::kRepDicLat, text::kRepDicLatHint, 8, 48, 185, 17);
  cbRepDicLatRim = Make<QCheckBox>(gbRepDic, "cbRepDicLatRim", text::kRepDicLatRim, text::kRepDicLatRimHint,
                                   24, 64, 175, 17);
  cbRepDicBig = Make<QCheckBox>(gbRepDic, "cbRepDicBig", text::kRepDicBig, text::kRepDicBigHint, 8, 80, 185, 17);
  cbRepDicOne = Make<QCheckBox>(gbRepDic, "cbRepDicOne", text::kRepDicOne, text::kRepDicOneHint, 8, 96, 185, 17);

  for (QAbstractButton* b : findChildren<QAbstractButton*>())
    if (qobject_cast<QCheckBox*>(b) != nullptr || qobject_cast<QRadioButton*>(b) != nullptr) FitCaption(b);

  TimeCap = new QTimer(this);
  TimeCap->setObjectName(QStringLiteral("TimeCap"));
  TimeCap->setInterval(1000);
  connect(TimeCap, &QTimer::timeout, this, &TfmMain::TimeCapTimer);

  // Key preview: the window sees key presses before the focused control.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  rbDBFClick();
}

void TfmMain::SetTabOrder() {
  const QWidget* const order[] = {
      btStart,    btStop,     btClose,    btAbout,    rbWord,         rbTXT,        rbDBF,
      edFileName, rbFast,     rbFull,     rbAdv,      rbRepWord1,     rbRepWord2,   rbRepWord3,
      cbSymbRus,  cbSymbRim,  cbSymbNum,  cbSymbNum0, cbSymbLat,      cbSymbPrep,   cbSymbOver,
      edSymbOver, cbSymbNumb, cbSymbBeginEnd, cbRepDicTire, cbRepDicLike, cbRepDicLat,
      cbRepDicLatRim, cbRepDicBig, cbRepDicOne, rbKol1, rbKol2, cbCheckDouble,
      // Controls added to the classic ones come after them all.
      btExtra, btFindings};
  for (std::size_t i = 1; i < std::size(order); ++i)
    QWidget::setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
}

void TfmMain::FormCreate() {
  const QString caption = FromCp1251(msg::kProgramName) + QLatin1Char(' ') + FromCp1251(ShortVersion());
  setWindowTitle(caption);
  SetApplicationTitleText(caption);
  RestoreSettings();
  if (startup_.arguments.size() >= 2 && startup_.arguments.first() == QLatin1String("--review")) {
    const QString json = startup_.arguments.at(1);
    QMetaObject::invokeMethod(this, [this, json] { OpenReviewFile(json); }, Qt::QueuedConnection);
  } else if (!startup_.arguments.isEmpty()) {
    edFileName->setText(startup_.arguments.first());
  }
}

std::string TfmMain::ShortVersion() const { return GetShortVersion(startup_.file_version); }

QString TfmMain::StandardCaption() const {
  return FromCp1251(msg::kProgramName) + QLatin1Char(' ') + FromCp1251(ShortVersion());
}

void TfmMain::SetApplicationTitleText(const QString& title) {
  application_title_ = title;
  setWindowIconText(title);
}

bool TfmMain::CaptionTimerActive() const { return TimeCap->isActive(); }

// --- Source selection and the file name ---

void TfmMain::SelectRadio(QRadioButton* button) {
  if (!button->isChecked()) button->setChecked(true);
}

void TfmMain::ClearRadio(QRadioButton* button) {
  // An exclusive group refuses to clear its checked button.
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(true);
}

void TfmMain::edFileNameChange() {
  // Selecting from code counts as a click: the other source buttons clear
  // and the field is coloured (rbDBFClick, through the button's toggle).
  SelectRadio(rbTXT);
}

void TfmMain::rbDBFClick() {
  const bool used = rbTXT->isChecked() || rbDBF->isChecked();
  QPalette p = edFileName->palette();
  p.setColor(QPalette::Base, palette().color(used ? QPalette::Base : QPalette::Button));
  edFileName->setPalette(p);
}

void TfmMain::btExtraClick() {
  ExtraDialog dialog(extra_, last_run_, startup_.data_folder + std::string(kAcceptFileName), this);
  if (dialog.exec() == QDialog::Accepted) extra_ = dialog.Settings();
  // Back to the default button, so that Enter starts a run rather than
  // opening the dialog again.
  default_button_->setFocus();
}

void TfmMain::sbOpenClick() {
  const QString chosen = desktop_->ChooseFile(this, last_chosen_file_);
  if (chosen.isEmpty()) return;
  last_chosen_file_ = chosen;
  if (rbWord->isChecked()) SelectRadio(rbTXT);
  edFileName->setText(chosen);
}

void TfmMain::DropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  edFileName->setText(paths.first());
  raise();
  activateWindow();
}

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void TfmMain::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  DropFiles(paths);
}

// --- Keys ---

bool TfmMain::FormKeyDown(QKeyEvent* event) {
  // Exactly Ctrl: Ctrl+Shift+O and Ctrl+Alt+O are not ours. The letter О
  // key gives Щ under the Russian layout.
  const bool o_key = event->key() == Qt::Key_O || event->key() == kKeyCyrillicShcha;
  if (o_key && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    sbOpenClick();
    return true;
  }
  return false;
}

bool TfmMain::DialogKey(QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) return false;
  if (event->key() == Qt::Key_Escape) {
    btClose->click();
    return true;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A focused button takes Enter itself; otherwise the default button.
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    QPushButton* target = focused != nullptr && isAncestorOf(focused) ? focused : default_button_;
    if (target != nullptr && target->isVisible() && target->isEnabled()) target->click();
    return true;
  }
  return false;
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (FormKeyDown(key) || DialogKey(key)) return true;
      break;
    }
    case QEvent::MouseButtonDblClick:
      if (watched == rbTXT) {
        sbOpenClick();
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lbMail) {
          lbMailClick();
          return true;
        }
        if (watched == lbWeb) {
          lbWebClick();
          return true;
        }
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// --- Position ---

void TfmMain::MoveSnapped(int x, int y) {
  const QRect frame = frameGeometry();
  const WindowRect proposed{x, y, frame.width(), frame.height()};
  // The screen under the window's centre; the primary one when there is none.
  QScreen* screen = QGuiApplication::screenAt(QPoint(x + frame.width() / 2, y + frame.height() / 2));
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  WindowRect r = proposed;
  if (screen != nullptr) {
    const QRect a = screen->availableGeometry();
    r = SnapToWorkArea(proposed, {a.x(), a.y(), a.x() + a.width(), a.y() + a.height()});
  }
  if (r.x != pos().x() || r.y != pos().y()) move(r.x, r.y);
}

void TfmMain::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (snapping_) return;
  snapping_ = true;
  MoveSnapped(pos().x(), pos().y());
  snapping_ = false;
}

// --- Caption ---

void TfmMain::SetCaption(std::string_view text) { setWindowTitle(FromCp1251(text)); }

void TfmMain::SetApplicationTitle(std::string_view text) { SetApplicationTitleText(FromCp1251(text)); }

void TfmMain::ShowCaptionMessage(std::string_view text) {
  setWindowTitle(FromCp1251(text));
  SetApplicationTitleText(FromCp1251(text));
  time_cap_tag_ = kCaptionTicks;
  TimeCap->start();
}

void TfmMain::TimeCapTimer() {
  if (time_cap_tag_ > 0) {
    --time_cap_tag_;
    return;
  }
  TimeCap->stop();
  setWindowTitle(FromCp1251(msg::kLongTitle));
  SetApplicationTitleText(StandardCaption());
}

// --- The run ---

void TfmMain::ShowCaptionTexts(const CaptionTexts& texts) {
  if (texts.message) {
    ShowCaptionMessage(texts.caption);
    return;
  }
  if (!texts.caption.empty()) SetCaption(texts.caption);
  if (!texts.title.empty()) SetApplicationTitle(texts.title);
}

void TfmMain::PhaseChanged(RunPhase phase) {
  ShowCaptionTexts(CaptionFor(phase));
  // Stop is offered while the office converts the file too.
  if ((phase == RunPhase::kRunning || phase == RunPhase::kConverting) && !running_) SetRunning(true);
}

void TfmMain::Progress(const RunProgress& progress) {
  line_count_ = progress.line_count;
  ShowCaptionTexts(progress_captions_.For(progress));
}

bool TfmMain::StopRequested() {
  QCoreApplication::processEvents();
  return stop_requested_;
}

bool TfmMain::RetryUnreadableParagraph() { return AskOkCancel(msg::kPauseCaption, msg::kPauseText); }

void TfmMain::SetOptionsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{gbFile, gbSpeed, GroupBox2, cbCheckDouble, gbRep,
                                                    gbRepDic, gbSymb})
    w->setEnabled(enabled);
}

void TfmMain::SetRunning(bool running) {
  running_ = running;
  if (running) {
    btStart->hide();
    btStop->move(btStart->pos());
    btStop->show();
    btStart->setDefault(false);
    btStop->setDefault(true);
    default_button_ = btStop;
  } else {
    btStop->hide();
    btStart->show();
    btStop->setDefault(false);
    btStart->setDefault(true);
    default_button_ = btStart;
  }
  SetOptionsEnabled(!running);
}

void TfmMain::btStopClick() {
  stop_requested_ = true;
  SetRunning(false);
}

bool TfmMain::AskOkCancel(std::string_view caption, std::string_view text) {
  QString body = FromCp1251(text);
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return desktop_->AskOkCancel(this, FromCp1251(caption), body);
}

void TfmMain::ShowError(std::string_view text) {
  desktop_->ShowError(this, application_title_, FromCp1251(text));
}

void TfmMain::ShowMessage(std::string_view text) {
  desktop_->ShowMessage(this, application_title_, FromCp1251(text));
}

std::string TfmMain::ChooseFile(const std::string& current) {
  const QString offered = last_chosen_file_.isEmpty() ? QString::fromStdString(current) : last_chosen_file_;
  const QString chosen = desktop_->ChooseFile(this, offered);
  if (chosen.isEmpty()) return {};
  last_chosen_file_ = chosen;
  edFileName->setText(chosen);
  return chosen.toStdString();
}

// --- About box and links ---

void TfmMain::btAboutClick() {
  QString about = FromCp1251(AboutText(ShortVersion(), contact_.ContactMailAddress, ToCp1251(lbWeb->text())));
  about.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  desktop_->ShowMessage(this, application_title_, about);
}

void TfmMain::lbMailClick() {
  WaitCursor wait;
  const std::string address = BuildMailtoAddress(contact_, ToCp1251(lbMail->text()), ShortVersion());
  desktop_->OpenUrl(QUrl(FromCp1251(address), QUrl::TolerantMode));
}

void TfmMain::lbWebClick() {
  WaitCursor wait;
  desktop_->OpenUrl(QUrl(FromCp1251(BuildWebAddress(ToCp1251(lbWeb->text()))), QUrl::TolerantMode));
}

// --- Closing ---

void TfmMain::btCloseClick() { close(); }

void TfmMain::closeEvent(QCloseEvent* event) {
  if (in_run_) {
    // The run is still on the stack: stop it, and close once it has returned.
    btStopClick();
    close_pending_ = true;
    event->ignore();
    return;
  }
  SaveSettings();  // a failed save is shown; the window closes all the same
  settings_file_.reset();
  event->accept();
}

}  // namespace lumek
