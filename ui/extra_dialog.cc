#include "ui/extra_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <vector>

#include "front/output_registry.h"
#include "spell/accept_list.h"
#include "support/cp1251.h"
#include "ui/texts.h"
#include "ui/accept_list_dialog.h"
#include "ui/desktop.h"

namespace lumek {
namespace {

// A read-only field whose text can be selected and copied. It is wide
// enough for the whole text (a path, most often) as far as the screen
// allows; a longer one shows its end, the file's name, and the whole text
// in its tooltip.
QLineEdit* ReadOnlyField(const QString& text, const char* name) {
  auto* field = new QLineEdit(text);
  field->setObjectName(QLatin1String(name));
  field->setReadOnly(true);
  field->setToolTip(text);
  // The width whose contents (less QLineEdit's own margin of 2 pixels on
  // either side) hold the text and the cursor.
  QStyleOptionFrame option;
  option.initFrom(field);
  option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
  const int needed = field->fontMetrics().horizontalAdvance(text) + 2 * 2 + 2;
  option.rect = QRect(0, 0, needed, field->sizeHint().height());
  const int contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width();
  const int wanted = 2 * needed - contents;
  const QScreen* screen = field->screen();
  // Room is left for the labels' column, so that the dialog fits the screen.
  const int room = screen != nullptr ? screen->availableGeometry().width() * 3 / 5 : wanted;
  field->setMinimumWidth(std::min(wanted, room));
  field->setCursorPosition(static_cast<int>(text.size()));
  return field;
}

// "20 из 300 (проверка остановлена)": how far the last run got.
QString LinesText(const LastRun& run) {
  QString text = QString::number(run.lines_checked);
  if (run.line_count > 0) text += QStringLiteral(" из ") + QString::number(run.line_count);
  if (run.stopped) text += QStringLiteral(" (проверка остановлена)");
  return text;
}

}  // namespace

ExtraDialog::ExtraDialog(const ExtraSettings& settings, const LastRun& last_run, std::string accept_file,
                         QWidget* parent)
    : QDialog(parent), settings_(settings), accept_file_(std::move(accept_file)), last_run_(last_run) {
  setObjectName(QStringLiteral("ExtraDialog"));
  setWindowTitle(QStringLiteral("Дополнительно"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  AddSettingRows(form, settings);
  AddAcceptRow(form);
  AddLastRunRows(form, last_run);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // At least 440 pixels, and as wide as the rows need: a minimum set by
  // hand replaces the one the layout would give.
  setMinimumWidth(std::max(440, layout->minimumSize().width()));
}

namespace {
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

void ExtraDialog::AddSettingRows(QFormLayout* form, const ExtraSettings& settings) {
  // One row per [Extra] setting that has one, each control named as its key.
  for (const ExtraKey& key : kExtraKeys) {
    const QString name = Utf8(key.name);
    const QString value = Utf8(key.write(settings));
    if (key.control == ExtraControl::kChoice) {
      auto* box = new QComboBox;
      box->setObjectName(name);
      if (!key.tooltip.empty()) box->setToolTip(Utf8(key.tooltip));
      for (const ExtraChoice& choice : key.choices)
        if (!choice.value.empty()) box->addItem(Utf8(choice.label), Utf8(choice.value));
      box->setCurrentIndex(box->findData(value));
      form->addRow(Utf8(key.label), box);
      rows_.push_back({&key, box});
    } else if (key.control == ExtraControl::kCheckBox) {
      auto* check = new QCheckBox(Utf8(key.label));
      check->setObjectName(name);
      if (!key.tooltip.empty()) check->setToolTip(Utf8(key.tooltip));
      check->setChecked(value == QLatin1String("1"));
      form->addRow(check);
      rows_.push_back({&key, check});
    }
  }
}

void ExtraDialog::AddAcceptRow(QFormLayout* form) {
  accept_word_ = new QLineEdit;
  accept_word_->setObjectName(QStringLiteral("AcceptWord"));
  accept_word_->setPlaceholderText(QStringLiteral("слово"));
  auto* add = new QPushButton(QStringLiteral("Добавить"));
  add->setObjectName(QStringLiteral("AddAcceptWord"));
  add->setAutoDefault(false);
  connect(add, &QPushButton::clicked, this, &ExtraDialog::AddAcceptWord);
  connect(accept_word_, &QLineEdit::returnPressed, this, &ExtraDialog::AddAcceptWord);
  // The whole list, seen and edited.
  auto* edit = new QPushButton(QStringLiteral("Список…"));
  edit->setObjectName(QStringLiteral("EditAcceptList"));
  edit->setAutoDefault(false);
  connect(edit, &QPushButton::clicked, this, [this] {
    AcceptListDialog dialog(accept_file_, this);
    dialog.exec();
  });
  auto* row = new QHBoxLayout;
  row->addWidget(accept_word_, 1);
  row->addWidget(add);
  row->addWidget(edit);
  form->addRow(QStringLiteral("Не считать ошибкой:"), row);
  accept_status_ = new QLabel;
  accept_status_->setObjectName(QStringLiteral("AcceptStatus"));
  accept_status_->setWordWrap(true);
  form->addRow(accept_status_);
}

void ExtraDialog::AddAcceptWord() {
  const QString word = accept_word_->text().trimmed();
  if (word.isEmpty()) return;
  const std::string utf8 = word.toStdString();
  const std::string cp1251 = Utf8ToCp1251(utf8);
  // One word that Windows-1251 holds: the list is read as one word a line.
  if (word.contains(QLatin1Char(' ')) || word.startsWith(QLatin1Char('#')) || Cp1251ToUtf8(cp1251) != utf8) {
    accept_status_->setText(QStringLiteral("Нужно одно слово из русских или латинских букв."));
    return;
  }
  if (const Status status = AcceptList::AppendToFile(accept_file_, cp1251); !status.ok()) {
    accept_status_->setText(FromCp1251(status.message()));
    return;
  }
  accept_status_->setText(QStringLiteral("«") + word + QStringLiteral("» добавлено в список допустимых слов."));
  accept_word_->clear();
}

void ExtraDialog::AddLastRunRows(QFormLayout* form, const LastRun& last_run) {
  auto* heading = new QLabel(QStringLiteral("<b>Последняя проверка</b>"));
  form->addRow(heading);
  if (!last_run.ran) {
    form->addRow(new QLabel(QStringLiteral("Проверки ещё не было.")));
    return;
  }
  // Two counts: the caption's (the problems the run counts) and every
  // finding, also the line-start and line-end ones it does not count.
  form->addRow(QStringLiteral("Проверено строк:"), ReadOnlyField(LinesText(last_run), "LastLines"));
  QLineEdit* problems = ReadOnlyField(QString::number(last_run.problems), "LastProblems");
  problems->setToolTip(QStringLiteral("Счёт «Проблем:» из заголовка окна по всем проверенным строкам "
                                      "(заголовок показывает его каждые 10 строк)"));
  form->addRow(QStringLiteral("Проблем (счёт заголовка):"), problems);
  QLineEdit* findings = ReadOnlyField(QString::number(last_run.findings), "LastFindings");
  findings->setToolTip(QStringLiteral("Все находки проверенных строк, и те, которых счёт «Проблем» не считает "
                                      "(символ в начале или в конце предложения)"));
  form->addRow(QStringLiteral("Всех находок:"), findings);
  form->addRow(QStringLiteral("Отчёт:"), ReadOnlyField(last_run.report_path, "LastReport"));
  if (!last_run.handed_path.isEmpty() && last_run.handed_path != last_run.report_path) {
    form->addRow(QStringLiteral("Открыт как:"), ReadOnlyField(last_run.handed_path, "LastHanded"));
  }
  auto* save = new QPushButton(QStringLiteral("Сохранить находки…"));
  save->setObjectName(QStringLiteral("SaveFindings"));
  save->setAutoDefault(false);
  save->setToolTip(QStringLiteral("Записать находки последней проверки в файл в одном из форматов lumek-cli "
                                  "(--format), с местом каждой в тексте"));
  save->setEnabled(last_run.findings_kept != nullptr && last_run.findings_kept->finished() && !last_run.stopped);
  connect(save, &QPushButton::clicked, this, &ExtraDialog::SaveFindings);
  save_status_ = new QLabel;
  save_status_->setObjectName(QStringLiteral("SaveFindingsStatus"));
  save_status_->setWordWrap(true);
  auto* save_row = new QHBoxLayout;
  save_row->addWidget(save);
  save_row->addStretch(1);
  form->addRow(save_row);
  form->addRow(save_status_);
}

void ExtraDialog::SaveFindings() {
  // The formats that write findings, the classic report (the run's own) aside.
  std::vector<const front::OutputFormatInfo*> formats;
  QStringList filters;
  for (const front::OutputFormatInfo& f : front::OutputFormats()) {
    if (f.make == nullptr) continue;
    formats.push_back(&f);
    const QString ending = QString::fromUtf8(f.ending.data(), static_cast<qsizetype>(f.ending.size()));
    filters << QString::fromUtf8(f.name.data(), static_cast<qsizetype>(f.name.size())) + QStringLiteral(" — ") +
                   QString::fromUtf8(f.help.data(), static_cast<qsizetype>(f.help.size())) + QStringLiteral(" (*") +
                   ending + QLatin1Char(')');
  }
  if (formats.empty()) return;
  // Beside the checked file, named after it; the report's folder for the
  // open document.
  const QFileInfo source(QString::fromStdString(last_run_.source_file));
  const bool named = last_run_.source_file != "-" && !last_run_.source_file.empty();
  const QString folder = named ? source.absolutePath() : QFileInfo(last_run_.report_path).absolutePath();
  // A name of its own: never the checked file's or the report's.
  const QString base = (named ? source.completeBaseName() + QLatin1Char('-') : QString()) + QStringLiteral("находки");
  const auto ending_of = [&](std::size_t i) {
    return QString::fromUtf8(formats[i]->ending.data(), static_cast<qsizetype>(formats[i]->ending.size()));
  };
  QFileDialog dialog(this, QStringLiteral("Сохранить находки"), QDir(folder).filePath(base + ending_of(0)));
  dialog.setObjectName(QStringLiteral("SaveFindingsDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(ending_of(0).mid(1));
  UseRussianFileColumns(&dialog);
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    const auto i = static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(filter)));
    dialog.setDefaultSuffix(ending_of(i).mid(1));
    // The name given so far takes the chosen format's ending.
    QString name = QFileInfo(dialog.selectedFiles().value(0)).fileName();
    for (std::size_t j = 0; j < formats.size(); ++j) {
      if (j == i || !name.endsWith(ending_of(j))) continue;
      name.chop(ending_of(j).size());
      dialog.selectFile(name + ending_of(i));
      break;
    }
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().first();
  // The findings go to a file of their own: the checked file and the report stay.
  const QString target = QFileInfo(path).canonicalFilePath();
  if (!target.isEmpty() && (target == source.canonicalFilePath() ||
                            target == QFileInfo(last_run_.report_path).canonicalFilePath())) {
    save_status_->setText(QStringLiteral("Находки не записаны: ") + path +
                          QStringLiteral(" — проверенный файл или отчёт."));
    return;
  }
  const auto chosen = static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
  const Status status = last_run_.findings_kept->Write(*formats[chosen], path.toStdString(), last_run_.source_file);
  save_status_->setText(status.ok() ? QStringLiteral("Находки сохранены в ") + path
                                    : QString::fromStdString(Cp1251ToUtf8(status.message())));
}

ExtraSettings ExtraDialog::Settings() const {
  ExtraSettings settings = settings_;  // the settings without a row stay as they were
  for (const Row& row : rows_) {
    QString value;
    if (const auto* box = qobject_cast<const QComboBox*>(row.control)) {
      value = box->currentData().toString();
    } else if (const auto* check = qobject_cast<const QCheckBox*>(row.control)) {
      value = check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    row.key->read(value.toStdString(), &settings);
  }
  return settings;
}

}  // namespace lumek
