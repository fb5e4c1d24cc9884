// The program's one window, TfmMain: the option controls (each named after
// its settings key), Start and Stop, the caption and application title, the
// keys, snapping to the screen's work area, dropped files, the about box and
// the contact links. It observes the check run (RunObserver) and keeps no
// checking logic of its own: it turns its controls into the run's options
// and the run's phases and numbers into the engine's caption texts.
#ifndef LUMEK_UI_MAIN_WINDOW_H_
#define LUMEK_UI_MAIN_WINDOW_H_

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "front/captions.h"
#include "front/check_job.h"
#include "front/review.h"
#include "run/check.h"
#include "run/options.h"
#include "ui/extra_dialog.h"
#include "ui/shell/contact.h"

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace lumek {

class Desktop;
class IniFile;
class ReviewWindow;
struct ReviewSetup;
class LineChecker;
class Options;
struct RunOptions;

// What start-up hands the window.
struct StartupValues {
  std::string program_folder;  // the shipped dictionaries' folder (ShippedDictionaryFolder), ending in '/'
  std::string data_folder;     // holds lumek.ini and Report.doc, ending in '/'
  std::string file_version;    // FileVersion of the program's own file
  QStringList arguments;       // the command line after the program's name
};

class TfmMain : public QWidget, public RunObserver {
  Q_OBJECT

 public:
  // Creates the controls and runs FormCreate: caption, settings, the
  // command-line file. `desktop` outlives the window.
  TfmMain(StartupValues startup, Desktop* desktop, QWidget* parent = nullptr);
  ~TfmMain() override;

  TfmMain(const TfmMain&) = delete;  // a window
  TfmMain& operator=(const TfmMain&) = delete;

  // The application title (the task-bar name), kept here and shown as the
  // window's icon text: "LUMEK" until start-up, then "ЛУМЕК " + version.
  const QString& ApplicationTitle() const { return application_title_; }
  // The short version shown to the user ("2.310").
  std::string ShortVersion() const;
  // TimeCap: its countdown of ticks and whether it runs.
  int CaptionCountdown() const { return time_cap_tag_; }
  bool CaptionTimerActive() const;
  bool Running() const { return running_; }
  const ExtraSettings& Extra() const { return extra_; }
  const LastRun& LastRunInfo() const { return last_run_; }

  // The handlers.
  void btStartClick();
  void btStopClick();
  void btCloseClick();
  void btAboutClick();
  void lbMailClick();
  void lbWebClick();
  void sbOpenClick();
  // "Ещё…": the [Extra] settings and the last run, in a dialog.
  void btExtraClick();
  // "Находки…" (shown after a run): the review of the last run's findings.
  void btFindingsClick();
  // The review of a json file of findings (lumek --review FILE.jsonl); a
  // failure is shown.
  void OpenReviewFile(const QString& json_path);
  // The open review window; null when none is open.
  ReviewWindow* Review() const;
  void rbDBFClick();
  void edFileNameChange();
  void TimeCapTimer();
  // Key preview: true when the window handled the key itself (Ctrl+O).
  bool FormKeyDown(QKeyEvent* event);
  // The dropped-files message: the first path becomes the file to check.
  void DropFiles(const QStringList& paths);

  // The caption and the application title; texts are Windows-1251.
  void SetCaption(std::string_view text);
  void SetApplicationTitle(std::string_view text);
  // ShowCaptionMessage: the text in both, the standard caption back about
  // eleven seconds later.
  void ShowCaptionMessage(std::string_view text);
  // The run's layout: running (Start hidden, Stop shown, options disabled)
  // or idle.
  void SetRunning(bool running);

  // RunObserver. StopRequested processes the pending events first: that is
  // when a click on Stop arrives.
  void PhaseChanged(RunPhase phase) override;
  void Progress(const RunProgress& progress) override;
  bool StopRequested() override;
  bool RetryUnreadableParagraph() override;

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormClose
  void moveEvent(QMoveEvent* event) override;    // snapping
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void FormCreate();
  void RestoreSettings();
  // One check job: the report, the missing-file question, the run, and the
  // finished report handed to the desktop; then what came back shown.
  friend class WindowJobHost;
  void RunCheck(const front::CheckRequest& request);
  void ShowCaptionTexts(const CaptionTexts& texts);
  // Modal boxes; texts are Windows-1251, a CR is a line break.
  bool AskOkCancel(std::string_view caption, std::string_view text);
  void ShowError(std::string_view text);
  void ShowMessage(std::string_view text);
  // The open-file dialog for a missing file; a chosen name also becomes the
  // field's text. Empty when cancelled.
  std::string ChooseFile(const std::string& current);
  // The options as the controls hold them, with the window's position.
  Options CurrentOptions() const;
  // Writes the settings; false after showing why it could not.
  bool SaveSettings();
  void SetApplicationTitleText(const QString& title);
  // The dialog keys of the form: Enter for the default button, Esc for the
  // cancel button. True when handled.
  bool DialogKey(QKeyEvent* event);
  // Moves the window to `x`, `y` as snapped to the work area.
  void MoveSnapped(int x, int y);
  void SetOptionsEnabled(bool enabled);
  // Radio buttons as the settings restore them: selecting clears the rest
  // of the group; clearing leaves the group possibly empty.
  static void SelectRadio(QRadioButton* button);
  static void ClearRadio(QRadioButton* button);
  QString StandardCaption() const;
  // The review window for `source` (its path absolute), replacing one open.
  void OpenReview(front::ReviewSource source);
  // The review of the open document the last run read.
  void OpenDocumentReview(front::ReviewSource source);
  // One line checked again with the current options (UTF-8), for the review.
  std::vector<front::ReviewItem> RecheckLine(const std::string& line);

  StartupValues startup_;
  Desktop* desktop_;
  std::unique_ptr<IniFile> settings_file_;  // from restore to close
  std::unique_ptr<LineChecker> checker_;    // made at the first run; keeps its dictionaries
  ContactSettings contact_;
  ExtraSettings extra_;  // [Extra], read at start, written at close
  LastRun last_run_;
  QString application_title_ = QStringLiteral("LUMEK");
  QString last_chosen_file_;  // offered again by the open-file dialog
  int time_cap_tag_ = 0;
  std::int64_t line_count_ = 0;  // the running source's lines, as its progress says
  ProgressCaptions progress_captions_;  // the running source's progress texts
  bool stop_requested_ = false;
  bool running_ = false;         // the running layout is shown
  bool in_run_ = false;          // btStartClick has not returned yet
  bool close_pending_ = false;  // a close asked for during a run
  bool snapping_ = false;

  // The controls, named as in the settings file.
  QPushButton* btStart = nullptr;
  QPushButton* btStop = nullptr;
  QPushButton* btClose = nullptr;
  QPushButton* btAbout = nullptr;
  QPushButton* default_button_ = nullptr;
  QLabel* lbMail = nullptr;
  QLabel* lbWeb = nullptr;
  QGroupBox* gbFile = nullptr;
  QRadioButton* rbWord = nullptr;
  QRadioButton* rbTXT = nullptr;
  QRadioButton* rbDBF = nullptr;
  QLineEdit* edFileName = nullptr;
  QToolButton* sbOpen = nullptr;
  QPushButton* btExtra = nullptr;
  QPushButton* btFindings = nullptr;  // hidden until a run has findings kept
  std::unique_ptr<ReviewWindow> review_window_;
  QGroupBox* gbSpeed = nullptr;
  QRadioButton* rbFast = nullptr;
  QRadioButton* rbFull = nullptr;
  QRadioButton* rbAdv = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QRadioButton* rbKol1 = nullptr;
  QRadioButton* rbKol2 = nullptr;
  QCheckBox* cbCheckDouble = nullptr;
  QGroupBox* gbRep = nullptr;
  QRadioButton* rbRepWord1 = nullptr;
  QRadioButton* rbRepWord2 = nullptr;
  QRadioButton* rbRepWord3 = nullptr;
  QGroupBox* gbSymb = nullptr;
  QCheckBox* cbSymbRus = nullptr;
  QCheckBox* cbSymbRim = nullptr;
  QCheckBox* cbSymbNum = nullptr;
  QCheckBox* cbSymbNum0 = nullptr;
  QCheckBox* cbSymbLat = nullptr;
  QCheckBox* cbSymbPrep = nullptr;
  QCheckBox* cbSymbOver = nullptr;
  QLineEdit* edSymbOver = nullptr;
  QCheckBox* cbSymbNumb = nullptr;
  QCheckBox* cbSymbBeginEnd = nullptr;
  QGroupBox* gbRepDic = nullptr;
  QCheckBox* cbRepDicTire = nullptr;
  QCheckBox* cbRepDicLike = nullptr;
  QCheckBox* cbRepDicLat = nullptr;
  QCheckBox* cbRepDicLatRim = nullptr;
  QCheckBox* cbRepDicBig = nullptr;
  QCheckBox* cbRepDicOne = nullptr;
  QTimer* TimeCap = nullptr;
};

}  // namespace lumek

#endif  // LUMEK_UI_MAIN_WINDOW_H_
