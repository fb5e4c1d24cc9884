// The window's options: restoring them from the settings file, saving them
// at close, and turning them into a check run.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "run/check_run.h"
#include "run/options.h"
#include "run/report.h"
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

QString KeyName(std::string_view key) {
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

void TfmMain::RestoreSettings() {
  settings_file_ = std::make_unique<IniFile>(startup_.data_folder + std::string(kSettingsFileName));
  settings_file_->Load();  // a file that cannot be read gives the defaults
  const IniFile& ini = *settings_file_;
  const std::string_view section = kSettingsSection;

  // The keys in their order, each applied to the control of its name: a
  // file name that differs selects the text source before the source keys
  // are read; a radio key of 1 selects its button, one of 0 only clears it.
  int top = pos().y(), left = pos().x();
  bool placed = false;
  for (const OptionKey& key : kOptionKeys) {
    if (key.name == "Top" || key.name == "Left") {
      if (!ini.HasKey(section, key.name)) continue;
      int& value = key.name == "Top" ? top : left;
      value = ini.ReadInteger(section, key.name, value);
      placed = true;
      continue;
    }
    QWidget* control = findChild<QWidget*>(KeyName(key.name));
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
      if (ini.ReadBool(section, key.name, key.default_value == "1")) {
        SelectRadio(radio);
      } else {
        ClearRadio(radio);
      }
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
      check->setChecked(ini.ReadBool(section, key.name, key.default_value == "1"));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      edit->setText(FromCp1251(ini.ReadString(section, key.name, key.default_value)));
    }
  }
  if (placed) MoveSnapped(left, top);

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
      options.SetString(key.name, ToCp1251(edit->text()));
    }
  }
  options.SetInt("Left", pos().x());
  options.SetInt("Top", pos().y());
  return options;
}

bool TfmMain::SaveSettings() {
  if (settings_file_ == nullptr) return true;
  if (WriteSettings(CurrentOptions(), settings_file_.get()).empty()) return true;
  desktop_->ShowError(this, application_title_,
                      FromCp1251(msg::kUnableToWriteTo) + QString::fromStdString(settings_file_->path()));
  return false;
}

void TfmMain::btStartClick() {
  if (in_run_) return;
  in_run_ = true;
  stop_requested_ = false;
  RunOptions options = CurrentOptions().Snapshot();
  options.file_name = edFileName->text().toStdString();  // the path exactly as the field holds it
  dictionary_failure_shown_ = false;
  if (checker_ == nullptr) {
    // The checker tries the dictionaries before every line; one message box
    // per run tells the user, rather than one per line.
    checker_ = std::make_unique<LineChecker>(startup_.program_folder, [this](std::string_view message) {
      if (dictionary_failure_shown_) return;
      dictionary_failure_shown_ = true;
      ShowMessage(message);
    });
  }
  FileReportSink report(startup_.data_folder + std::string(kReportFileName));
  CheckRun run(*this, *checker_);
  run.Run(options, report);  // the run has told the window all it had to say
  in_run_ = false;
  if (close_pending_) {
    // Closed during the run: close now, once the click that started it is done.
    close_pending_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

}  // namespace lumek
