// The window's options: restoring them from the settings file, saving them
// at close (both through the settings rules of run/options.h, as lumek-cli
// reads them), and running a check from them.
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "run/check.h"
#include "run/document_annotate.h"
#include "run/options.h"
#include "run/report.h"
#include "spell/accept_list.h"
#include "spell/spell.h"
#include "support/ini.h"
#include "support/messages.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/texts.h"

namespace lumek {
namespace {

constexpr std::string_view kSettingsFileName = "lumek.ini";
constexpr std::string_view kReportFileName = "Report.doc";
constexpr std::string_view kHtmlReportFileName = "Report.html";

QString KeyName(std::string_view key) {
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

void TfmMain::RestoreSettings() {
  settings_file_ = std::make_unique<IniFile>(startup_.data_folder + std::string(kSettingsFileName));
  settings_file_->Load();  // a file that cannot be read gives the defaults
  const IniFile& ini = *settings_file_;
  Options options;
  ReadSettings(ini, &options);
  ReadExtraSettings(ini, &extra_);

  // The keys in their order, each applied to the control of its name: a
  // file name that differs selects the text source before the source keys
  // are applied; a selected radio key selects its button, a cleared one
  // only clears it.
  for (const OptionKey& key : kOptionKeys) {
    QWidget* control = findChild<QWidget*>(KeyName(key.name));
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
      if (options.GetBool(key.name)) {
        SelectRadio(radio);
      } else {
        ClearRadio(radio);
      }
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
      check->setChecked(options.GetBool(key.name));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      const std::string& text = options.GetString(key.name);
      edit->setText(key.type == OptionType::kPath ? QString::fromStdString(text) : FromCp1251(text));
    }
  }
  // A position key that is there but no number keeps the window where it is.
  if (ini.HasKey(kSettingsSection, "Top") || ini.HasKey(kSettingsSection, "Left")) {
    MoveSnapped(options.Has("Left") ? options.GetInt("Left") : pos().x(),
                options.Has("Top") ? options.GetInt("Top") : pos().y());
  }

  contact_.ContactMailAddress = ini.ReadString(kContactSection, "ContactMailAddress", "");
  contact_.ContactDisplayName = ini.ReadString(kContactSection, "ContactDisplayName", "");
  contact_.ContactFirstName = ini.ReadString(kContactSection, "ContactFirstName", "");
  contact_.WebSiteAddress = ini.ReadString(kContactSection, "WebSiteAddress", "");
  const std::pair<QLabel*, const std::string*> links[] = {{lbMail, &contact_.ContactMailAddress},
                                                          {lbWeb, &contact_.WebSiteAddress}};
  for (const auto& [label, address] : links) {
    label->setText(FromCp1251(*address));
    label->adjustSize();
    label->setHidden(address->empty());
  }
}

Options TfmMain::CurrentOptions() const {
  Options options;
  for (const OptionKey& key : kOptionKeys) {
    const QWidget* control = findChild<QWidget*>(KeyName(key.name));
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
      options.SetBool(key.name, button->isChecked());
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
      // A path stays the system's bytes; other texts are Windows-1251.
      options.SetString(key.name, key.type == OptionType::kPath ? edit->text().toStdString() : ToCp1251(edit->text()));
    }
  }
  options.SetInt("Left", pos().x());
  options.SetInt("Top", pos().y());
  return options;
}

bool TfmMain::SaveSettings() {
  if (settings_file_ == nullptr) return true;
  Status status = WriteSettings(CurrentOptions(), settings_file_.get());
  if (status.ok()) status = WriteExtraSettings(extra_, settings_file_.get());
  if (status.ok()) return true;
  // The path as the system spells it, which Windows-1251 may not hold.
  desktop_->ShowError(this, application_title_,
                      FromCp1251(msg::kUnableToWriteTo) + QString::fromStdString(settings_file_->path()));
  return false;
}

void TfmMain::btStartClick() {
  if (in_run_) return;
  in_run_ = true;
  stop_requested_ = false;
  if (checker_ == nullptr) checker_ = std::make_unique<LineChecker>(startup_.program_folder);
  front::CheckRequest request;
  request.run = CurrentOptions().Snapshot();
  // The [Extra] settings that feed the run (read with the others at start).
  ApplyExtraSettings(extra_, &request.run);
  request.run.data_folder = startup_.data_folder;
  // The accept list of the data folder, when there is one (the dialog adds to it).
  const std::string accept_file = startup_.data_folder + std::string(kAcceptFileName);
  if (access(accept_file.c_str(), R_OK) == 0) request.run.accept_file = accept_file;
  const bool on_document = request.run.source_kind == SourceKind::kOpenDocument;
  request.source = on_document ? front::SourceChoice::kOpenDocument : front::SourceChoice::kFiles;
  if (!on_document) request.inputs = {request.run.file_name};
  request.file_named = !on_document;
  request.dictionary_folder = startup_.program_folder;
  request.report = startup_.data_folder + std::string(kReportFileName);
  request.report_encoding = extra_.report_encoding;
  // Comments in the open document: the program's earlier ones go first,
  // the run's findings get new ones.
  request.annotate = extra_.annotate && on_document && desktop_->WordApp() != nullptr;
  request.open = true;
  // Report=html: the page of the findings beside the report goes to the desktop.
  if (extra_.html_report) {
    request.format = front::FindOutputFormat("html");
    request.output = startup_.data_folder + std::string(kHtmlReportFileName);
    request.open_findings = true;
  }
  request.guard_outputs = false;
  RunCheck(request);
  in_run_ = false;
  if (close_pending_) {
    // Closed during the run: close now, once the click that started it is done.
    close_pending_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

// The window as the job's host: its caption and title, Stop, the questions.
class WindowJobHost : public front::JobHost {
 public:
  explicit WindowJobHost(TfmMain& window) : window_(window) {}
  void PhaseChanged(RunPhase phase) override {
    window_.PhaseChanged(phase);
    // The caption is painted before the desktop takes its time.
    if (phase == RunPhase::kOpeningReport) QCoreApplication::processEvents();
  }
  void Progress(const RunProgress& progress) override { window_.Progress(progress); }
  bool StopRequested() override { return window_.StopRequested(); }
  bool RetryUnreadableParagraph() override { return window_.RetryUnreadableParagraph(); }
  // The run tells it once: one message box per run, rather than one per line.
  void DictionariesFailed(const Status& status) override { window_.ShowMessage(status.message()); }
  // Cancel gives up; OK offers the open-file dialog.
  bool MissingFile(const std::string& question, std::string* file_name) override {
    if (!window_.AskOkCancel(msg::kChooseFileCaption, question)) return false;
    if (std::string chosen = window_.ChooseFile(*file_name); !chosen.empty()) *file_name = std::move(chosen);
    return true;
  }

 private:
  TfmMain& window_;
};

void TfmMain::RunCheck(const front::CheckRequest& request) {
  line_count_ = 0;
  progress_captions_ = ProgressCaptions();
  WindowJobHost host(*this);
  front::JobContext context;
  context.checker = checker_.get();
  context.office = desktop_->WordApp();
  context.data_folder = startup_.data_folder;
  // The findings as the run's lines gave them, for "Сохранить находки…".
  auto kept = std::make_shared<front::KeptFindings>();
  context.extra_sink = kept.get();
  const front::JobResult job = front::RunCheckJob(request, context, host);
  switch (job.stage) {
    case front::JobStage::kReportBusy:
      ShowCaptionTexts(CaptionFor(RunPhase::kReportBusy));
      return;
    case front::JobStage::kMissingFile:  // Cancel: the previous report stays
      return;
    case front::JobStage::kRan:
      break;
    default:
      ShowError(job.status.message());
      return;
  }
  const RunResult& result = job.run;
  if (request.annotate && result.outcome == RunOutcome::kFinished && !job.annotate_status.ok()) {
    ShowError(job.annotate_status.message());
  }
  last_run_ = LastRun();
  last_run_.ran = true;
  last_run_.stopped = result.outcome == RunOutcome::kStopped;
  last_run_.lines_checked = result.lines_checked;
  last_run_.line_count = line_count_;
  last_run_.problems = result.problem_count;
  last_run_.findings = result.finding_count;
  last_run_.report_path = QString::fromStdString(result.report_path);
  last_run_.findings_kept = std::move(kept);
  // The file the run read (the missing-file question may have chosen another).
  last_run_.source_file =
      request.source == front::SourceChoice::kOpenDocument ? "-" : CurrentOptions().Snapshot().file_name;
  if (result.outcome == RunOutcome::kFinished) {
    // The desktop gets the report's UTF-8 copy, which its handlers read.
    const bool copied = job.handed_status.ok();
    if (copied) last_run_.handed_path = QString::fromStdString(job.handed_path);
    if (!copied || !desktop_->OpenFile(last_run_.handed_path)) {
      // The file a reader can open: the UTF-8 copy when there is one.
      const QString readable = copied ? last_run_.handed_path : last_run_.report_path;
      desktop_->ShowMessage(this, application_title_,
                            QStringLiteral("Отчёт не удалось открыть. Он сохранён в файле\n") + readable);
    }
    ShowCaptionTexts(CaptionFor(RunPhase::kDone));
    btFindings->show();
    if (extra_.review) btFindingsClick();
  } else if (!result.status.ok()) {
    ShowError(result.status.message());
  }
  if (running_) SetRunning(false);
}

}  // namespace lumek
