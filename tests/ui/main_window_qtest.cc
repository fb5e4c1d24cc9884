// The main window under the offscreen platform: layout, keys, captions,
// dropped files, the file name and the source buttons, snapping, the
// settings file, the about box and links, and check runs from Start.
#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTranslator>
#include <QRegularExpression>
#include <QTimer>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QStyleOptionFrame>
#include <deque>
#include <functional>
#include <memory>

#include "front/output_registry.h"
#include "support/cp1251.h"
#include "tests/test_util.h"
#include "tests/fake_office_app.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/texts.h"

namespace lumek {
namespace {

// Answers the window's dialogs from a script and records what it was asked.
class FakeDesktop : public Desktop {
 public:
  QString ChooseFile(QWidget*, const QString& last) override {
    offered.push_back(last);
    if (choices.empty()) return {};
    QString c = choices.front();
    choices.pop_front();
    return c;
  }
  bool AskOkCancel(QWidget*, const QString& caption, const QString& text) override {
    questions.push_back(caption + QLatin1Char('|') + text);
    if (on_question) on_question();
    return answer_ok;
  }
  void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
    messages.push_back(caption + QLatin1Char('|') + text);
  }
  void ShowError(QWidget*, const QString& caption, const QString& text) override {
    errors.push_back(caption + QLatin1Char('|') + text);
  }
  void OpenUrl(const QUrl& url) override { urls.push_back(url); }
  bool OpenFile(const QString& path) override {
    OpenUrl(QUrl::fromLocalFile(path));
    return !no_handler;
  }
  OfficeApp* WordApp() override { return word; }

  std::deque<QString> choices;  // answers of the open-file dialog; empty: cancel
  bool answer_ok = false;
  bool no_handler = false;  // OpenFile finds no handler for the file
  std::function<void()> on_question;
  QStringList offered, questions, messages, errors;
  QList<QUrl> urls;
  OfficeApp* word = nullptr;  // the open document's word processor; none when null
};

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

template <typename T>
T* Find(QWidget* w, const char* name) {
  T* child = w->findChild<T*>(QLatin1String(name));
  if (child == nullptr) qFatal("no control %s", name);
  return child;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // A window on a fresh data folder holding `ini` as lumek.ini (none when
  // empty), started with `args`.
  std::unique_ptr<TfmMain> Start(const std::string& ini = {}, QStringList args = {},
                                 std::string file_version = "2.31.0.38",
                                 std::string program_folder = LUMEK_ARTEFACT_DIR "/bin/") {
    data_folder_ = test::MakeTempFolder();
    if (!ini.empty()) test::WriteFile(data_folder_ + "lumek.ini", ini);
    StartupValues s;
    s.program_folder = std::move(program_folder);
    s.data_folder = data_folder_;
    s.file_version = std::move(file_version);
    s.arguments = std::move(args);
    return std::make_unique<TfmMain>(s, &desktop_);
  }

  // Opens "Ещё…" on `w`, does `act` on the dialog once it is up, then OK.
  void WithExtraDialog(TfmMain* w, const std::function<void(QDialog*)>& act) {
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      act(dialog);
      dialog->accept();
    });
    Find<QPushButton>(w, "btExtra")->click();
  }

  FakeDesktop desktop_;
  std::string data_folder_;

 private slots:
  void init() { desktop_ = FakeDesktop(); }

  void layout_data();
  void layout();
  void windowIsFixedAtItsClientSize();
  void tabOrderFollowsTheGroups();
  void captionAndTitleShowTheShortVersion();
  void idleAndRunningLayouts();
  void captionMessageCountsElevenTicks();
  void ctrlOIsExactlyCtrl();
  void enterAndEscape();
  void typingSelectsTheTextSource();
  void sameTextIsNoChange();
  void dropTakesTheFirstFile();
  void openDialogSwitchesFromWordOnlyOnOk();
  void openDialogFiltersFollowTheFormats();
  void doubleClickOnTextSourceOpensTheDialog();
  void fieldColourFollowsTheSource();
  void snapsToTheWorkArea();
  void screenshotOfTheIdleWindow();

  void defaultsWithoutASettingsFile();
  void restoreEdgeCases_data();
  void restoreEdgeCases();
  void saveWritesTheKeysInOrderAndKeepsForeignOnes();
  void failedSaveIsShownAndTheWindowCloses();
  void fileNameOutsideWindows1251SurvivesARestart_data();
  void fileNameOutsideWindows1251SurvivesARestart();
  void commandLineFileAgainstTheSavedName();
  void contactLinksAndAboutBox();
  void runFromStartMatchesTheTerminal();
  void stopDuringARunLeavesTheLinesSoFar();
  void convertingShowsItsCaptionAndStopEndsIt();
  void closingDuringARunStopsItFirst();
  void reportThatCannotBeCreated();
  void missingTextFileAsksFirst();
  void missingDictionariesAreReportedOncePerRun();
  void wordRunReadsTheOpenDocumentUntilCancel();
  void extraAnnotateLeavesTheFindingsAsCommentsOfTheOpenDocument();
  void openDocumentRunsPassOverTheReportTheyShowed();
  void extraDialogSetsTheReportEncodingAndShowsTheLastRun();
  void extraReportHtmlHandsThePageOfTheFindingsToTheDesktop();
  void extraDialogTurnsOnTheDeepModeAndAddsAcceptedWords();
  void extraDialogGivesTheFocusBackToStart();
  void extraDialogShowsWholePaths();
  void extraDialogRowsFollowTheSettingsTable();
  void extraDialogReadsAHardWrappedTextAsParagraphs();
  void extraDialogSavesTheLastRunsFindingsInEachFormat();
  void reportWithoutAHandlerNamesItsReadableCopy();
  void fileDialogSpeaksRussian();
  void standardButtonsSpeakRussian();
  void noControlClipsItsText();
};

void MainWindowTest::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("hint");
  auto row = [](const char* name, QRect place, const char* caption, const char* hint) {
    QTest::newRow(name) << QString::fromLatin1(name) << place << Q(caption) << Q(hint);
  };
  row("btStart", {391, 8, 89, 25}, "&Начать", "Начать проверку (Enter)");
  row("btStop", {391, 24, 89, 25}, "&Стоп", "Прервать проверку (F1)");
  row("btClose", {391, 40, 89, 25}, "В&ыход", "Выход из программы (Esc)");
  row("btAbout", {391, 80, 89, 25}, "О &программе", "Информация о программе (F1)");
  row("cbCheckDouble", {144, 192, 129, 17}, "По&вторные слова", "Выявлять повторные слова и словосочетания");
  row("gbFile", {8, 8, 377, 121}, "& Объект для проверки ", "");
  row("rbWord", {8, 16, 200, 17}, "Открытый документ Word", "Проверить документ, открытый в Word'е");
  row("rbTXT", {8, 40, 200, 17}, "Текстовый файл", "Проверить текстовый файл\nДвойной щелчок выбирает файл");
  row("rbDBF", {8, 64, 200, 17}, "DBF файл", "");
  row("edFileName", {8, 88, 337, 21}, "", "");
  row("sbOpen", {344, 88, 23, 22}, "", "Выбрать файл для проверки (Ctrl+O)");
  // Beside the classic controls, in the file group's free right part.
  row("btExtra", {296, 14, 73, 23}, "Ещё…", "Дополнительные настройки и последняя проверка");
  row("gbSpeed", {8, 136, 129, 73}, " &Тип проверки ", "");
  row("rbFast", {8, 16, 97, 17}, "Быстрая", "Проверка с усечённым словарём. Верных срабатываний больше");
  row("rbFull", {8, 32, 97, 17}, "Полная", "Проверка с полным словарём");
  row("rbAdv", {8, 48, 97, 17}, "Расширенная", "Проверка с полным словарём с редкими словами");
  row("GroupBox2", {144, 136, 129, 56}, " &Количество опечаток ", "");
  row("rbKol1", {8, 16, 97, 17}, "Одна", "Найти только первую опечатку в строке");
  row("rbKol2", {8, 32, 97, 17}, "Несколько", "Все опечатки в отчёт");
  row("gbRep", {280, 136, 201, 73}, " От&чёт ", "");
  row("rbRepWord1", {8, 16, 185, 17}, "Слово", "В отчёт попадёт только слово с опечаткой");
  row("rbRepWord2", {8, 32, 185, 17}, "Слово и соседние", "В отчёт попадёт только слово с опечаткой и соседние");
  row("rbRepWord3", {8, 48, 185, 17}, "Абзац целиком", "В отчёт попадёт вся строка целиком");
  row("gbSymb", {8, 216, 265, 129}, " &Символы ", "");
  row("cbSymbRus", {8, 16, 121, 17}, "Русские буквы", "В тексте есть русские буквы А..Я, Ё, ё");
  row("cbSymbRim", {24, 32, 128, 17}, "Римские цифры", "В тексте есть русские буквы и римские цифры I V X C D M L");
  row("cbSymbNum", {136, 16, 105, 17}, "Цифры", "В тексте есть цифры 0..9");
  row("cbSymbNum0", {152, 32, 105, 17}, "Кроме 0", "В тексте нет одиночных и ведущих нулей 0, 01");
  row("cbSymbLat", {8, 48, 121, 17}, "Латинские буквы", "В тексте есть латинские буквы A..Z, a..z");
  row("cbSymbPrep", {136, 64, 127, 17}, "Знаки препинания",
      "В тексте есть знаки препинания: точки, запятые, двоеточия и т.д.");
  row("cbSymbOver", {8, 64, 121, 17}, "Прочие символы", "В тексте есть прочие символы, введите нужные");
  row("edSymbOver", {24, 80, 225, 21}, "", "");
  row("cbSymbNumb", {152, 48, 105, 17}, "Числа", "В тексте есть числа >10");
  row("cbSymbBeginEnd", {8, 104, 241, 17}, "Начало и конец предложения",
      "Проверить символы в начале и конце предложения");
  row("gbRepDic", {280, 216, 201, 129}, " С&ловарь ", "");
  row("cbRepDicTire", {8, 16, 185, 17}, "Слова с дефисом и без", "Добавить в словарь слова с дефисом или неверным дефисом");
  row("cbRepDicLike", {8, 32, 185, 17}, "Похожие слова", "Добавить в словарь слова с похожиим буквами ШЩЪЬсе");
  row("cbRepDicLat", {8, 48, 185, 17}, "Слова из латинских букв", "Добавить в словарь слова с латинскими буквами A..Z");
  row("cbRepDicLatRim", {24, 64, 175, 17}, "Пропускать римские цифры",
      "Добавить в словарь слова с латинскими буквами A..Z, но пропустить правильные римские цифры XI, V, XL");
  row("cbRepDicBig", {8, 80, 185, 17}, "Слова с Большой Буквы", "Добавить в словарь слова с Большой Буквы");
  row("cbRepDicOne", {8, 96, 185, 17}, "Редкие слова", "Слово встречается только один раз");
}

void MainWindowTest::layout() {
  QFETCH(QString, name);
  QFETCH(QRect, place);
  QFETCH(QString, caption);
  QFETCH(QString, hint);
  auto w = Start();
  QWidget* c = w->findChild<QWidget*>(name);
  QVERIFY(c != nullptr);
  QCOMPARE(c->geometry(), place);
  QCOMPARE(c->toolTip(), hint);
  if (auto* b = qobject_cast<QAbstractButton*>(c); b != nullptr && !qobject_cast<QToolButton*>(c))
    QCOMPARE(b->text(), caption);
  if (auto* g = qobject_cast<QGroupBox*>(c)) QCOMPARE(g->title(), caption);
}

void MainWindowTest::windowIsFixedAtItsClientSize() {
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QCOMPARE(w->size(), QSize(488, 354));
  QCOMPARE(w->minimumSize(), QSize(488, 354));
  QCOMPARE(w->maximumSize(), QSize(488, 354));
  QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  QCOMPARE(w->font().pointSize(), 8);
  QVERIFY(Find<QPushButton>(w.get(), "btStart")->font().bold());
  QVERIFY(!Find<QRadioButton>(w.get(), "rbDBF")->isEnabled());
  QVERIFY(!Find<QToolButton>(w.get(), "sbOpen")->icon().isNull());
  // The labels of unset contact addresses are hidden.
  QVERIFY(!Find<QLabel>(w.get(), "lbMail")->isVisible());
  QVERIFY(!Find<QLabel>(w.get(), "lbWeb")->isVisible());
}

void MainWindowTest::tabOrderFollowsTheGroups() {
  auto w = Start();
  const char* expected[] = {"btStart",   "btStop",     "btClose",        "btAbout",      "rbWord",
                            "rbTXT",     "rbDBF",      "edFileName",     "rbFast",       "rbFull",
                            "rbAdv",     "rbRepWord1", "rbRepWord2",     "rbRepWord3",   "cbSymbRus",
                            "cbSymbRim", "cbSymbNum",  "cbSymbNum0",     "cbSymbLat",    "cbSymbPrep",
                            "cbSymbOver", "edSymbOver", "cbSymbNumb",    "cbSymbBeginEnd", "cbRepDicTire",
                            "cbRepDicLike", "cbRepDicLat", "cbRepDicLatRim", "cbRepDicBig", "cbRepDicOne",
                            "rbKol1",    "rbKol2",     "cbCheckDouble"};
  QWidget* at = Find<QWidget>(w.get(), expected[0]);
  for (std::size_t i = 1; i < std::size(expected); ++i) {
    // The chain holds unfocusable widgets too (groups, labels): skip them.
    do at = at->nextInFocusChain();
    while (at->focusPolicy() == Qt::NoFocus || at == w.get());
    QCOMPARE(at->objectName(), QLatin1String(expected[i]));
  }
}

void MainWindowTest::captionAndTitleShowTheShortVersion() {
  {
    auto w = Start({}, {}, "2.31.0.38");
    QCOMPARE(w->windowTitle(), Q("ЛУМЕК 2.310"));
    QCOMPARE(w->ApplicationTitle(), Q("ЛУМЕК 2.310"));
  }
  {
    auto w = Start({}, {}, "10.0.12.5");
    QCOMPARE(w->windowTitle(), Q("ЛУМЕК 10.012"));
  }
}

void MainWindowTest::idleAndRunningLayouts() {
  auto w = Start();
  w->show();
  auto* start = Find<QPushButton>(w.get(), "btStart");
  auto* stop = Find<QPushButton>(w.get(), "btStop");
  const char* groups[] = {"gbFile", "gbSpeed", "GroupBox2", "cbCheckDouble", "gbRep", "gbRepDic", "gbSymb"};
  QVERIFY(start->isVisible());
  QVERIFY(!stop->isVisible());
  w->SetRunning(true);
  QVERIFY(!start->isVisible());
  QVERIFY(stop->isVisible());
  QCOMPARE(stop->pos(), QPoint(391, 8));
  for (const char* g : groups) QVERIFY2(!Find<QWidget>(w.get(), g)->isEnabled(), g);
  for (const char* usable : {"btClose", "btAbout"}) QVERIFY(Find<QWidget>(w.get(), usable)->isEnabled());
  // Stop restores the idle layout at once and raises the flag.
  stop->click();
  QVERIFY(w->StopRequested());
  QVERIFY(start->isVisible());
  QVERIFY(!stop->isVisible());
  for (const char* g : groups) QVERIFY2(Find<QWidget>(w.get(), g)->isEnabled(), g);
}

void MainWindowTest::captionMessageCountsElevenTicks() {
  auto w = Start();
  const QString long_title = Q("ЛУМЕК - Поиск опечаток и вычитка OCR");
  w->ShowCaptionMessage(W1251("Готово.").view());
  QCOMPARE(w->windowTitle(), Q("Готово."));
  QCOMPARE(w->ApplicationTitle(), Q("Готово."));
  QVERIFY(w->CaptionTimerActive());
  for (int tick = 1; tick <= 10; ++tick) {
    w->TimeCapTimer();
    QCOMPARE(w->windowTitle(), Q("Готово."));
  }
  w->TimeCapTimer();  // the 11th tick
  QCOMPARE(w->windowTitle(), long_title);
  QCOMPARE(w->ApplicationTitle(), Q("ЛУМЕК 2.310"));
  QVERIFY(!w->CaptionTimerActive());

  // A second message within the count starts it again.
  w->ShowCaptionMessage(W1251("Готово.").view());
  for (int tick = 1; tick <= 6; ++tick) w->TimeCapTimer();
  w->ShowCaptionMessage(W1251("Закройте отчет.").view());
  QCOMPARE(w->CaptionCountdown(), 10);
  for (int tick = 1; tick <= 10; ++tick) w->TimeCapTimer();
  QCOMPARE(w->windowTitle(), Q("Закройте отчет."));
  // A caption set directly meanwhile is replaced when the count ends.
  w->SetCaption(W1251("Работа...").view());
  w->TimeCapTimer();
  QCOMPARE(w->windowTitle(), long_title);

  // The timer itself ticks once a second.
  w->ShowCaptionMessage(W1251("Готово.").view());
  QTRY_COMPARE_WITH_TIMEOUT(w->CaptionCountdown(), 9, 3000);
}

void MainWindowTest::ctrlOIsExactlyCtrl() {
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  auto* field = Find<QLineEdit>(w.get(), "edFileName");
  field->setFocus();
  QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
  QCOMPARE(desktop_.offered.size(), 1);
  // The key preview keeps Ctrl+O from the field: no letter was typed.
  QCOMPARE(field->text(), QString());
  QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(field, Qt::Key_O, Qt::AltModifier);
  QTest::keyClick(field, Qt::Key_P, Qt::ControlModifier);
  QCOMPARE(desktop_.offered.size(), 1);
  // The same key under the Russian layout, seen on a check box.
  QKeyEvent shcha(QEvent::KeyPress, 0x0429, Qt::ControlModifier, QString());
  QCoreApplication::sendEvent(Find<QCheckBox>(w.get(), "cbSymbRus"), &shcha);
  QCOMPARE(desktop_.offered.size(), 2);
}

void MainWindowTest::enterAndEscape() {
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QSignalSpy start_clicks(Find<QPushButton>(w.get(), "btStart"), &QPushButton::clicked);
  QSignalSpy about_clicks(Find<QPushButton>(w.get(), "btAbout"), &QPushButton::clicked);
  auto* check = Find<QCheckBox>(w.get(), "cbSymbLat");
  check->setFocus();
  QTest::keyClick(check, Qt::Key_Return);
  QCOMPARE(start_clicks.size(), 1);
  auto* about = Find<QPushButton>(w.get(), "btAbout");
  about->setFocus();
  QTest::keyClick(about, Qt::Key_Return);
  QCOMPARE(about_clicks.size(), 1);
  QCOMPARE(start_clicks.size(), 1);
  QTest::keyClick(check, Qt::Key_Escape);
  QVERIFY(!w->isVisible());
}

void MainWindowTest::typingSelectsTheTextSource() {
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QVERIFY(Find<QRadioButton>(w.get(), "rbWord")->isChecked());
  auto* field = Find<QLineEdit>(w.get(), "edFileName");
  QTest::keyClicks(field, "a");
  QVERIFY(Find<QRadioButton>(w.get(), "rbTXT")->isChecked());
  QVERIFY(!Find<QRadioButton>(w.get(), "rbWord")->isChecked());
}

void MainWindowTest::sameTextIsNoChange() {
  auto w = Start();
  auto* field = Find<QLineEdit>(w.get(), "edFileName");
  field->setText(QStringLiteral("/tmp/a.txt"));
  Find<QRadioButton>(w.get(), "rbWord")->setChecked(true);
  field->setText(QStringLiteral("/tmp/a.txt"));
  QVERIFY(Find<QRadioButton>(w.get(), "rbWord")->isChecked());
  w->DropFiles({QStringLiteral("/tmp/a.txt")});
  QVERIFY(Find<QRadioButton>(w.get(), "rbWord")->isChecked());
}

void MainWindowTest::dropTakesTheFirstFile() {
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/first.txt")),
                QUrl::fromLocalFile(QStringLiteral("/data/second.txt")),
                QUrl::fromLocalFile(QStringLiteral("/data/third.txt"))});
  // Dropped on a control deep inside a group: the window takes it.
  QWidget* target = Find<QWidget>(w.get(), "edSymbOver");
  const QPoint at = target->mapTo(w.get(), QPoint(5, 5));
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.get(), &drop);
  QCOMPARE(Find<QLineEdit>(w.get(), "edFileName")->text(), QStringLiteral("/data/first.txt"));
  QVERIFY(Find<QRadioButton>(w.get(), "rbTXT")->isChecked());
  QCOMPARE(Find<QLineEdit>(w.get(), "edSymbOver")->text(), QString());
  QVERIFY(!Find<QLineEdit>(w.get(), "edFileName")->acceptDrops());
}

// The open dialog's filters: one per group of the formats LUMEK reads.
void MainWindowTest::openDialogFiltersFollowTheFormats() {
  QCOMPARE(OpenDialogFilter(),
           QStringLiteral("Текстовые файлы (*.txt);;Документы (*.docx *.docm *.dotx *.dotm *.odt *.fodt *.doc *.rtf);;"
                          "Книги (*.fb2 *.fb2.zip *.epub);;Распознанные страницы (*.hocr *.alto *.xml *.html);;Все файлы (*)"));
}

void MainWindowTest::openDialogSwitchesFromWordOnlyOnOk() {
  auto w = Start();
  auto* field = Find<QLineEdit>(w.get(), "edFileName");
  auto* word = Find<QRadioButton>(w.get(), "rbWord");
  QVERIFY(word->isChecked());
  w->sbOpenClick();  // cancelled
  QVERIFY(word->isChecked());
  QCOMPARE(field->text(), QString());
  desktop_.choices = {QStringLiteral("/data/book.txt")};
  w->sbOpenClick();
  QVERIFY(Find<QRadioButton>(w.get(), "rbTXT")->isChecked());
  QCOMPARE(field->text(), QStringLiteral("/data/book.txt"));
  // The dialog offers the last chosen name again.
  w->sbOpenClick();
  QCOMPARE(desktop_.offered.last(), QStringLiteral("/data/book.txt"));
}

void MainWindowTest::doubleClickOnTextSourceOpensTheDialog() {
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QTest::mouseDClick(Find<QRadioButton>(w.get(), "rbTXT"), Qt::LeftButton);
  QCOMPARE(desktop_.offered.size(), 1);
}

void MainWindowTest::fieldColourFollowsTheSource() {
  auto w = Start();
  auto* field = Find<QLineEdit>(w.get(), "edFileName");
  const QColor face = w->palette().color(QPalette::Button);
  const QColor window = w->palette().color(QPalette::Base);
  QVERIFY(face != window);
  QCOMPARE(field->palette().color(QPalette::Base), face);  // Word selected
  Find<QRadioButton>(w.get(), "rbTXT")->click();
  QCOMPARE(field->palette().color(QPalette::Base), window);
  Find<QRadioButton>(w.get(), "rbWord")->click();
  QCOMPARE(field->palette().color(QPalette::Base), face);
}

void MainWindowTest::snapsToTheWorkArea() {
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  const QRect work = w->screen()->availableGeometry();
  const int width = w->frameGeometry().width(), height = w->frameGeometry().height();
  struct Row {
    QPoint to, expected;
  } rows[] = {
      {{work.x() + 15, work.y() + 100}, {work.x(), work.y() + 100}},
      {{work.x() + 25, work.y() + 100}, {work.x() + 25, work.y() + 100}},
      {{work.right() - width - 5, work.y() + 100}, {work.x() + work.width() - width, work.y() + 100}},
      {{work.x() - 200, work.bottom() - 50}, {work.x(), work.y() + work.height() - height}},
  };
  for (const Row& r : rows) {
    w->move(r.to);
    QTRY_COMPARE(w->pos(), r.expected);
  }
}

void MainWindowTest::screenshotOfTheIdleWindow() {
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  const QString path = QStringLiteral(LUMEK_ARTEFACT_DIR "/lumek_window.png");
  QVERIFY(w->grab().save(path));
}


namespace {

bool Checked(QWidget* w, const char* name) { return Find<QAbstractButton>(w, name)->isChecked(); }

// The names of the option buttons a new user sees checked.
const char* const kDefaultOn[] = {"rbWord",       "rbFull",       "rbKol2",      "cbCheckDouble",
                                  "cbSymbRus",    "cbSymbRim",    "cbSymbPrep",  "rbRepWord3",
                                  "cbRepDicTire", "cbRepDicLike", "cbRepDicLat", "cbRepDicLatRim",
                                  "cbRepDicBig",  "cbRepDicOne"};
const char* const kDefaultOff[] = {"rbTXT",     "rbDBF",      "rbFast",     "rbAdv",      "rbKol1",
                                   "cbSymbLat", "cbSymbNum",  "cbSymbNum0", "cbSymbNumb", "cbSymbOver",
                                   "cbSymbBeginEnd", "rbRepWord1", "rbRepWord2"};

// A text of `copies` times the sample, so that a run shows its progress.
std::string LongSample(const std::string& folder, int copies) {
  const std::string one = test::ReadFile(LUMEK_SAMPLE);
  std::string all;
  for (int i = 0; i < copies; ++i) all += one;
  const std::string path = folder + "long.txt";
  test::WriteFile(path, all);
  return path;
}

// The lines of an ini text in order, without their line ends.
QStringList IniLines(const std::string& bytes) {
  QStringList lines = FromCp1251(bytes).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

void MainWindowTest::defaultsWithoutASettingsFile() {
  auto w = Start();
  for (const char* name : kDefaultOn) QVERIFY2(Checked(w.get(), name), name);
  for (const char* name : kDefaultOff) QVERIFY2(!Checked(w.get(), name), name);
  QCOMPARE(Find<QLineEdit>(w.get(), "edFileName")->text(), QString());
  QCOMPARE(Find<QLineEdit>(w.get(), "edSymbOver")->text(), QString());
  w->close();
  // Closing creates the file: section Main and the 31 keys in the save order.
  const QStringList lines = IniLines(test::ReadFile(data_folder_ + "lumek.ini"));
  QStringList keys;
  for (const QString& line : lines.mid(1)) keys << line.section(QLatin1Char('='), 0, 0);
  QCOMPARE(lines.value(0), QStringLiteral("[Main]"));
  QCOMPARE(keys, QString("Left Top rbWord rbTXT rbDBF rbFast rbFull rbAdv rbKol1 rbKol2 cbCheckDouble "
                         "cbSymbRus cbSymbRim cbSymbLat cbSymbNum cbSymbNum0 cbSymbNumb cbSymbPrep "
                         "cbSymbOver edSymbOver cbSymbBeginEnd rbRepWord1 rbRepWord2 rbRepWord3 "
                         "cbRepDicTire cbRepDicLike cbRepDicLat cbRepDicLatRim cbRepDicBig cbRepDicOne "
                         "edFileName").split(QLatin1Char(' ')));
  QVERIFY(lines.contains(QStringLiteral("rbWord=1")));
  QVERIFY(lines.contains(QStringLiteral("rbTXT=0")));
  QVERIFY(lines.contains(QStringLiteral("edFileName=")));
}

void MainWindowTest::restoreEdgeCases_data() {
  QTest::addColumn<QString>("ini");
  QTest::addColumn<QStringList>("on");
  QTest::addColumn<QStringList>("off");
  const QStringList sources = {"rbWord", "rbTXT", "rbDBF"};
  QTest::newRow("Word and text file both 1: the later wins")
      << "rbWord=1\nrbTXT=1" << QStringList{"rbTXT"} << QStringList{"rbWord", "rbDBF"};
  QTest::newRow("all source keys 0: none selected") << "rbWord=0\nrbTXT=0\nrbDBF=0" << QStringList{} << sources;
  QTest::newRow("the disabled DBF button selected")
      << "rbWord=0\nrbTXT=0\nrbDBF=1" << QStringList{"rbDBF"} << QStringList{"rbWord", "rbTXT"};
  QTest::newRow("a word where a number belongs gives the default")
      << "cbSymbNum=yes\ncbSymbRus=no" << QStringList{"cbSymbRus"} << QStringList{"cbSymbNum"};
  QTest::newRow("hexadecimal, blanks and quotes")
      << "cbSymbLat=0x1\ncbSymbRus = 0 \nrbAdv=\"1\"" << QStringList{"cbSymbLat", "rbAdv"}
      << QStringList{"cbSymbRus", "rbFull", "rbFast"};
  QTest::newRow("a saved name with the Word source")
      << "edFileName=/data/book.txt\nrbWord=1\nrbTXT=0" << QStringList{"rbWord"} << QStringList{"rbTXT"};
  QTest::newRow("a saved name without source keys: the Word default is applied after it")
      << "edFileName=/data/book.txt" << QStringList{"rbWord"} << QStringList{"rbTXT"};
  QTest::newRow("every group empty")
      << "rbFast=0\nrbFull=0\nrbAdv=0\nrbKol1=0\nrbKol2=0\nrbRepWord1=0\nrbRepWord2=0\nrbRepWord3=0"
      << QStringList{} << QStringList{"rbFast", "rbFull", "rbAdv", "rbKol1", "rbKol2", "rbRepWord3"};
  QTest::newRow("keys match ignoring case")
      << "RBKOL1=1\nrbkol2=0\ncbsymbnum0=1" << QStringList{"rbKol1", "cbSymbNum0"} << QStringList{"rbKol2"};
}

void MainWindowTest::restoreEdgeCases() {
  QFETCH(QString, ini);
  QFETCH(QStringList, on);
  QFETCH(QStringList, off);
  QString text = QStringLiteral("[Main]\n") + ini + QLatin1Char('\n');
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  auto w = Start(text.toStdString());
  for (const QString& name : on) QVERIFY2(Checked(w.get(), name.toLatin1().constData()), qPrintable(name));
  for (const QString& name : off) QVERIFY2(!Checked(w.get(), name.toLatin1().constData()), qPrintable(name));
}

void MainWindowTest::saveWritesTheKeysInOrderAndKeepsForeignOnes() {
  const std::string ini = test::W(
      "; заметка\r\n[Main]\r\nTop=0x64\r\nLeft=120\r\nOwnKey=своё\r\nedSymbOver=§№\r\ncbSymbLat=1\r\n"
      "[Other]\r\nx=1\r\n");
  auto w = Start(ini);
  QCOMPARE(w->pos(), QPoint(120, 100));
  QCOMPARE(Find<QLineEdit>(w.get(), "edSymbOver")->text(), Q("§№"));
  Find<QCheckBox>(w.get(), "cbSymbNum")->setChecked(true);
  Find<QRadioButton>(w.get(), "rbRepWord1")->setChecked(true);
  w->move(130, 140);
  w->close();
  const QStringList lines = IniLines(test::ReadFile(data_folder_ + "lumek.ini"));
  QCOMPARE(lines.value(0), Q("; заметка"));
  QCOMPARE(lines.value(1), QStringLiteral("[Main]"));
  QCOMPARE(lines.value(2), QStringLiteral("Top=140"));
  QCOMPARE(lines.value(3), QStringLiteral("Left=130"));
  QCOMPARE(lines.value(4), Q("OwnKey=своё"));
  QCOMPARE(lines.value(5), Q("edSymbOver=§№"));
  QCOMPARE(lines.value(6), QStringLiteral("cbSymbLat=1"));
  QVERIFY(lines.contains(QStringLiteral("cbSymbNum=1")));
  QVERIFY(lines.contains(QStringLiteral("rbRepWord1=1")));
  QVERIFY(lines.contains(QStringLiteral("rbRepWord3=0")));
  QCOMPARE(lines.mid(lines.indexOf(QStringLiteral("[Other]"))), (QStringList{"[Other]", "x=1"}));
}

void MainWindowTest::fileNameOutsideWindows1251SurvivesARestart_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("classic");  // edFileName as [Main] holds it, in UTF-8
  QTest::newRow("chinese") << Q("/home/u/书.txt") << Q("/home/u/?.txt");
  QTest::newRow("greek extended") << Q("/home/u/ἀρχή.txt") << Q("/home/u/????.txt");
  QTest::newRow("cyrillic") << Q("/home/u/книга.txt") << Q("/home/u/книга.txt");
}

void MainWindowTest::fileNameOutsideWindows1251SurvivesARestart() {
  QFETCH(QString, name);
  QFETCH(QString, classic);
  {
    auto w = Start();
    Find<QLineEdit>(w.get(), "edFileName")->setText(name);
    w->close();
  }
  const std::string saved = test::ReadFile(data_folder_ + "lumek.ini");
  QVERIFY(IniLines(saved).contains(QStringLiteral("edFileName=") + classic));
  auto again = Start(saved);
  QCOMPARE(Find<QLineEdit>(again.get(), "edFileName")->text(), name);
  QVERIFY(Find<QRadioButton>(again.get(), "rbTXT")->isChecked());
}

void MainWindowTest::failedSaveIsShownAndTheWindowCloses() {
  auto w = Start();
  // A folder where the settings file should be: it can be neither read nor written.
  QVERIFY(QDir().mkpath(QString::fromStdString(data_folder_ + "lumek.ini")));
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QVERIFY(w->close());
  QVERIFY(!w->isVisible());
  QCOMPARE(desktop_.errors.size(), 1);
  QCOMPARE(desktop_.errors.first().section(QLatin1Char('|'), 1),
           QStringLiteral("Unable to write to ") + QString::fromStdString(data_folder_) + "lumek.ini");
}

void MainWindowTest::commandLineFileAgainstTheSavedName() {
  const std::string ini = "[Main]\r\nedFileName=/data/book.txt\r\nrbWord=1\r\nrbTXT=0\r\n";
  {
    auto w = Start(ini, {QStringLiteral("/data/book.txt")});
    QVERIFY(Checked(w.get(), "rbWord"));
    QCOMPARE(Find<QLineEdit>(w.get(), "edFileName")->text(), QStringLiteral("/data/book.txt"));
  }
  {
    auto w = Start(ini, {QStringLiteral("/data/other.txt"), QStringLiteral("/data/ignored.txt")});
    QVERIFY(Checked(w.get(), "rbTXT"));
    QVERIFY(!Checked(w.get(), "rbWord"));
    QCOMPARE(Find<QLineEdit>(w.get(), "edFileName")->text(), QStringLiteral("/data/other.txt"));
  }
}

void MainWindowTest::contactLinksAndAboutBox() {
  const std::string ini = test::W(
      "[Contact]\r\nContactMailAddress=ivan@example.org\r\nContactDisplayName=Иван Петров\r\n"
      "ContactFirstName=Иван\r\nWebSiteAddress=example.org/lumek\r\n");
  auto w = Start(ini);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  auto* mail = Find<QLabel>(w.get(), "lbMail");
  auto* web = Find<QLabel>(w.get(), "lbWeb");
  QVERIFY(mail->isVisible());
  QCOMPARE(mail->text(), QStringLiteral("ivan@example.org"));
  QCOMPARE(mail->toolTip(), Q("Написать письмо автору"));
  QCOMPARE(web->text(), QStringLiteral("example.org/lumek"));
  QCOMPARE(mail->pos(), QPoint(391, 106));

  QTest::mouseClick(mail, Qt::LeftButton);
  QTest::mouseClick(web, Qt::LeftButton);
  QCOMPARE(desktop_.urls.size(), 2);
  QCOMPARE(desktop_.urls[0].scheme(), QStringLiteral("mailto"));
  QCOMPARE(QUrl::fromPercentEncoding(desktop_.urls[0].toEncoded()),
           Q("mailto:Иван Петров <ivan@example.org>?subject=О программе ЛУМЕК 2.310"
             "&body=Здравствуйте, Иван!\r\nИспользую вашу программу ЛУМЕК версии 2.310\r\n\r\n"));
  QCOMPARE(desktop_.urls[1], QUrl(QStringLiteral("http://example.org/lumek/")));
  QVERIFY(!QGuiApplication::overrideCursor());  // the hourglass is gone again

  w->btAboutClick();
  QCOMPARE(desktop_.messages.size(), 1);
  QCOMPARE(desktop_.messages[0],
           Q("ЛУМЕК 2.310|ЛУМЕК 2.310 от 30.04.2009\n\nПроверка текстов на наличие опечаток.\n"
             "Вычитка после OCR.\n\nПочта: ivan@example.org\nСайт: example.org/lumek"));
}

void MainWindowTest::runFromStartMatchesTheTerminal() {
  const std::string folder = test::MakeTempFolder();
  const std::string text = LongSample(folder, 3);
  const std::string ini = "[Main]\r\nedFileName=" + text + "\r\nrbTXT=1\r\nrbFast=1\r\nrbFull=0\r\n"
                          "cbSymbLat=1\r\ncbSymbBeginEnd=1\r\nrbRepWord1=1\r\nrbRepWord3=0\r\n";
  auto w = Start(ini);
  QVERIFY(Checked(w.get(), "rbFast"));
  QVERIFY(Checked(w.get(), "rbRepWord1"));
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QStringList captions;
  connect(w.get(), &QWidget::windowTitleChanged, this, [&](const QString& t) { captions << t; });
  Find<QPushButton>(w.get(), "btStart")->click();

  QVERIFY(!w->Running());
  QCOMPARE(w->windowTitle(), Q("Готово."));
  QCOMPARE(w->ApplicationTitle(), Q("Готово."));
  QCOMPARE(w->CaptionCountdown(), 10);
  QVERIFY(captions.contains(Q("Работа...")));
  QVERIFY(captions.filter(QRegularExpression(Q("^30 / 30 Проблем: \\d+$"))).size() == 1);
  // The run's last captions, then the window's own while it hands the report over.
  QCOMPARE(captions.mid(captions.size() - 3), (QStringList{Q("Словарь..."), Q("Открытие отчёта..."), Q("Готово.")}));
  // The desktop gets the report's UTF-8 copy in the data folder.
  const std::string report_path = data_folder_ + "Report.doc";
  const std::string first_copy = data_folder_ + "shown/Report-1.txt";
  QCOMPARE(desktop_.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(first_copy))});
  const std::string report = test::ReadFile(report_path);
  QVERIFY(!report.empty());
  QCOMPARE(test::ReadFile(first_copy), "\xEF\xBB\xBF" + test::U(report));
  // The next run hands over a file of its own: a word processor still
  // showing the first copy opens this run's report anew.
  Find<QPushButton>(w.get(), "btStart")->click();
  QVERIFY(!w->Running());
  const std::string second_copy = data_folder_ + "shown/Report-2.txt";
  QCOMPARE(desktop_.urls.size(), 2);
  QCOMPARE(desktop_.urls.back(), QUrl::fromLocalFile(QString::fromStdString(second_copy)));
  QCOMPARE(test::ReadFile(second_copy), "\xEF\xBB\xBF" + test::U(test::ReadFile(report_path)));

  // The terminal's run with the settings the window saves writes the same
  // report (a file with every key: a partial one is read by the window with
  // the defaults of the missing keys applied in order).
  QVERIFY(w->close());
  std::string out;
  const std::string cli_report = folder + "cli.doc";
  QCOMPARE(test::RunCommand(std::string(LUMEK_CLI) + " check --quiet --settings " + data_folder_ +
                                "lumek.ini --report " + cli_report + " " + text,
                            &out),
           0);
  QCOMPARE(test::ReadFile(cli_report), report);
}

void MainWindowTest::stopDuringARunLeavesTheLinesSoFar() {
  const std::string folder = test::MakeTempFolder();
  const std::string text = LongSample(folder, 30);
  const std::string ini = "[Main]\r\nedFileName=" + text + "\r\nrbTXT=1\r\n";
  auto w = Start(ini);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  // Stop once the caption says 20 lines are done; the loop sees it before line 21.
  QPushButton* stop = Find<QPushButton>(w.get(), "btStop");
  connect(w.get(), &QWidget::windowTitleChanged, this, [stop](const QString& t) {
    if (t.startsWith(QStringLiteral("20 / "))) stop->click();
  });
  Find<QPushButton>(w.get(), "btStart")->click();
  QVERIFY(w->StopRequested());
  QVERIFY(w->windowTitle().startsWith(QStringLiteral("20 / 300")));
  QVERIFY(desktop_.urls.isEmpty());  // a stopped report is not opened
  // "Ещё…" says how far the run got and which count is which: the
  // caption's problems, and every finding of the lines handled.
  const QString caption_problems = w->windowTitle().section(Q("Проблем: "), 1);
  WithExtraDialog(w.get(), [&](QDialog* d) {
    QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("LastLines"))->text(), Q("20 из 300 (проверка остановлена)"));
    QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("LastProblems"))->text(), caption_problems);
    QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("LastFindings"))->text(),
             QString::number(w->LastRunInfo().findings));
  });
  QVERIFY(w->windowTitle().startsWith(QStringLiteral("20 / 300")));
  QVERIFY(Find<QPushButton>(w.get(), "btStart")->isVisible());
  QVERIFY(!stop->isVisible());
  const std::string stopped = test::ReadFile(data_folder_ + "Report.doc");
  QVERIFY(!stopped.empty());

  // The 20 lines are two copies of the sample: the same body lines, and no
  // appendix after them.
  auto w_two = Start("[Main]\r\nedFileName=" + LongSample(folder, 2) + "\r\nrbTXT=1\r\n");
  Find<QPushButton>(w_two.get(), "btStart")->click();
  const std::string two = test::ReadFile(data_folder_ + "Report.doc");
  QVERIFY(two.size() > stopped.size());
  QCOMPARE(two.substr(0, stopped.size()), stopped);
}

void MainWindowTest::convertingShowsItsCaptionAndStopEndsIt() {
  // An RTF document goes to the office: a stand-in for soffice first in
  // PATH that never ends, so only Stop can end the conversion.
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "soffice", "#!/bin/sh\nexec sleep 600\n");
  QFile::setPermissions(QString::fromStdString(folder + "soffice"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(folder) + ":" + path);
  test::WriteFile(folder + "letter.rtf", "{\\rtf1 x\\par}");
  auto w = Start("[Main]\r\nedFileName=" + folder + "letter.rtf\r\nrbTXT=1\r\n");
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QPushButton* stop = Find<QPushButton>(w.get(), "btStop");
  QStringList captions;
  bool stop_shown = false;
  connect(w.get(), &QWidget::windowTitleChanged, this, [&](const QString& t) {
    captions << t;
    if (t != Q("Преобразование...")) return;
    // Pressed once the window has offered Stop, while the office works.
    QTimer::singleShot(0, w.get(), [&] {
      stop_shown = stop->isVisible();
      stop->click();
    });
  });
  Find<QPushButton>(w.get(), "btStart")->click();
  qputenv("PATH", path);
  QCOMPARE(captions, (QStringList{Q("Открытие..."), Q("Преобразование...")}));
  QVERIFY(stop_shown);
  QVERIFY(!w->Running());
  QVERIFY(desktop_.errors.isEmpty());  // stopped, not failed
  QVERIFY(Find<QPushButton>(w.get(), "btStart")->isVisible());
}

void MainWindowTest::closingDuringARunStopsItFirst() {
  const std::string folder = test::MakeTempFolder();
  const std::string text = LongSample(folder, 30);
  auto w = Start("[Main]\r\nedFileName=" + text + "\r\nrbTXT=1\r\n");
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  TfmMain* window = w.get();
  connect(window, &QWidget::windowTitleChanged, this, [window](const QString& t) {
    if (t.startsWith(QStringLiteral("20 / "))) window->close();
  });
  Find<QPushButton>(window, "btStart")->click();
  QVERIFY(window->StopRequested());
  QTRY_VERIFY(!window->isVisible());
  QVERIFY(desktop_.urls.isEmpty());
  QVERIFY(IniLines(test::ReadFile(data_folder_ + "lumek.ini")).contains(QStringLiteral("rbTXT=1")));
}

void MainWindowTest::reportThatCannotBeCreated() {
  auto w = Start("[Main]\r\nedFileName=" + std::string(LUMEK_SAMPLE) + "\r\nrbTXT=1\r\n");
  QVERIFY(QDir().mkpath(QString::fromStdString(data_folder_ + "Report.doc")));
  Find<QPushButton>(w.get(), "btStart")->click();
  QCOMPARE(w->windowTitle(), Q("Закройте отчет."));
  QCOMPARE(w->ApplicationTitle(), Q("Закройте отчет."));
  QVERIFY(w->CaptionTimerActive());
  QVERIFY(desktop_.questions.isEmpty());
  QVERIFY(desktop_.errors.isEmpty());
  QVERIFY(desktop_.urls.isEmpty());
}

void MainWindowTest::missingTextFileAsksFirst() {
  {
    auto w = Start("[Main]\r\nedFileName=/no/such.txt\r\nrbTXT=1\r\n");
    Find<QPushButton>(w.get(), "btStart")->click();
    QCOMPARE(desktop_.questions, QStringList{Q("Выбрать файл?|Файл \"/no/such.txt\" не найден\nВыбрать файл сейчас?")});
    QVERIFY(desktop_.offered.isEmpty());  // Cancel: no dialog, no run
    QVERIFY(desktop_.urls.isEmpty());
  }
  desktop_ = FakeDesktop();
  {
    auto w = Start("[Main]\r\nrbTXT=1\r\n");
    desktop_.answer_ok = true;
    desktop_.choices = {QString::fromUtf8(LUMEK_SAMPLE)};
    Find<QPushButton>(w.get(), "btStart")->click();
    QCOMPARE(desktop_.questions, QStringList{Q("Выбрать файл?|Файл не укзазан.\nВыбрать файл сейчас?")});
    QCOMPARE(Find<QLineEdit>(w.get(), "edFileName")->text(), QString::fromUtf8(LUMEK_SAMPLE));
    QCOMPARE(w->windowTitle(), Q("Готово."));
    QCOMPARE(desktop_.urls.size(), 1);
  }
}

// "Ещё…" Annotate: a run on the open document removes the program's earlier
// comments, then adds one per finding; off, the document is only read; a
// text file is never annotated. Kept in [Extra].
void MainWindowTest::extraAnnotateLeavesTheFindingsAsCommentsOfTheOpenDocument() {
  test::FakeOfficeApp word;
  word.paragraphs = {u"Гл0ва первая\r", u"вторая\r", u"тр3тья\r"};
  desktop_.word = &word;
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  const auto count = [&](const std::string& prefix) {
    return std::count_if(word.calls.begin(), word.calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  Find<QPushButton>(w.get(), "btStart")->click();
  QCOMPARE(w->windowTitle(), Q("Готово."));
  QCOMPARE(count("remove") + count("annotate"), 0);

  WithExtraDialog(w.get(), [](QDialog* dialog) {
    auto* annotate = dialog->findChild<QCheckBox*>(QStringLiteral("Annotate"));
    QVERIFY(annotate != nullptr);
    QVERIFY(!annotate->isChecked());
    annotate->setChecked(true);
  });
  QVERIFY(w->Extra().annotate);
  for (int run = 1; run <= 2; ++run) {
    word.calls.clear();
    Find<QPushButton>(w.get(), "btStart")->click();
    QCOMPARE(w->windowTitle(), Q("Готово."));
    QCOMPARE(word.calls.front(), std::string("connect"));
    QVERIFY(std::find(word.calls.begin(), word.calls.end(), "remove") < std::find_if(word.calls.begin(), word.calls.end(), [](const std::string& c) { return c.rfind("text", 0) == 0; }));
    QCOMPARE(word.calls.back().rfind("annotate ", 0), 0u);
    QCOMPARE(static_cast<int>(word.annotations.size()), static_cast<int>(w->LastRunInfo().findings));
    QVERIFY(!word.annotations.empty());
  }
  // The first finding is on the 0 of "Гл0ва".
  QCOMPARE(word.annotations.front().paragraph, 1);
  QVERIFY(word.annotations.front().begin <= 2);
  QVERIFY(word.annotations.front().begin + word.annotations.front().length > 2);

  const std::string folder = test::MakeTempFolder();
  Find<QRadioButton>(w.get(), "rbTXT")->click();
  Find<QLineEdit>(w.get(), "edFileName")->setText(QString::fromStdString(LongSample(folder, 3)));
  word.calls.clear();
  Find<QPushButton>(w.get(), "btStart")->click();
  QCOMPARE(w->windowTitle(), Q("Готово."));
  QVERIFY(word.calls.empty());

  QVERIFY(w->close());
  const std::string ini = test::ReadFile(data_folder_ + "lumek.ini");
  QVERIFY(ini.find("Annotate=1\r\n") != std::string::npos);
  w.reset();
  QVERIFY(Start(ini)->Extra().annotate);
}

// The report the last run showed in the same office, in front of the
// user's document: the next run (its comments too) goes to the user's.
void MainWindowTest::openDocumentRunsPassOverTheReportTheyShowed() {
  test::FakeOfficeApp word;
  word.paragraphs = {u"Гл0ва первая\r"};
  desktop_.word = &word;
  auto w = Start("[Main]\r\nrbWord=1\r\n[Extra]\r\nAnnotate=1\r\n");
  word.documents = {{data_folder_ + "shown/Report-1.txt", "Report-1.txt"}, {"/home/u/Рассказ.docx", "Рассказ.docx"}};
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  Find<QPushButton>(w.get(), "btStart")->click();
  QCOMPARE(w->windowTitle(), Q("Готово."));
  QCOMPARE(std::count(word.calls.begin(), word.calls.end(), std::string("bind 1")), 2);  // the comments' and the run's
  QCOMPARE(std::count(word.calls.begin(), word.calls.end(), std::string("bind 0")), 0);
  QVERIFY(!word.annotations.empty());
}

void MainWindowTest::missingDictionariesAreReportedOncePerRun() {
  const std::string folder = test::MakeTempFolder();  // no dictionaries here
  auto w = Start("[Main]\r\nedFileName=" + LongSample(folder, 3) + "\r\nrbTXT=1\r\n", {}, "2.31.0.38", folder);
  for (int run = 1; run <= 2; ++run) {
    Find<QPushButton>(w.get(), "btStart")->click();
    QCOMPARE(desktop_.messages.size(), run);
    QCOMPARE(desktop_.messages.last().section(QLatin1Char('|'), 1), Q("Не могу загрузить файл орфографии ") +
                                           QString::fromStdString(folder) + Q("\"LumekMain.dic\""));
    // The run goes on with the driver's own checks and finishes.
    QCOMPARE(w->windowTitle(), Q("Готово."));
  }
}

void MainWindowTest::wordRunReadsTheOpenDocumentUntilCancel() {
  test::FakeOfficeApp word;
  word.paragraphs = {u"Гл0ва первая\r", u"вторая\r", u"третья\r"};
  word.unreadable_from = 3;
  desktop_.word = &word;
  auto w = Start();
  QVERIFY(Checked(w.get(), "rbWord"));
  Find<QPushButton>(w.get(), "btStart")->click();

  QVERIFY(!w->Running());
  QCOMPARE(w->windowTitle(), Q("Готово."));
  QCOMPARE(desktop_.questions.size(), 1);
  QVERIFY(desktop_.questions[0].startsWith(
      Q("Пауза|Не удалось получить строку текста из Word'а.\n\nВозможно, открыто окно диалога")));
  const std::string report = test::U(test::ReadFile(data_folder_ + "Report.doc"));
  QVERIFY(report.find("Гл0ва") != std::string::npos);
  QVERIFY(report.find("третья") == std::string::npos);
  QCOMPARE(desktop_.urls.size(), 1);
  QCOMPARE(word.calls.front(), std::string("connect"));
}

// "Ещё…": the [Extra] settings in a dialog, kept across a restart, used by
// the next run; the dialog shows the last run's findings and report path.
void MainWindowTest::extraDialogSetsTheReportEncodingAndShowsTheLastRun() {
  const std::string folder = test::MakeTempFolder();
  const std::string text = LongSample(folder, 3);
  auto w = Start("[Main]\r\nedFileName=" + text + "\r\nrbTXT=1\r\n");
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QCOMPARE(w->Extra().report_encoding, ReportEncoding::kCp1251);
  // Drives the dialog once it is up: `act` on it, then OK.
  WithExtraDialog(w.get(), [](QDialog* d) {
    QVERIFY(d->findChild<QLineEdit*>(QStringLiteral("LastReport")) == nullptr);  // no run yet
    auto* encoding = d->findChild<QComboBox*>(QStringLiteral("ReportEncoding"));
    QCOMPARE(encoding->currentText(), Q("Windows-1251"));
    encoding->setCurrentIndex(encoding->findText(Q("UTF-8")));
  });
  QCOMPARE(w->Extra().report_encoding, ReportEncoding::kUtf8);

  Find<QPushButton>(w.get(), "btStart")->click();
  QCOMPARE(w->windowTitle(), Q("Готово."));
  const std::string report = test::ReadFile(data_folder_ + "Report.doc");
  QVERIFY(report.rfind("\xEF\xBB\xBF", 0) == 0);
  QVERIFY(test::U(test::W(report.substr(3))) == report.substr(3));  // UTF-8 text, not Windows-1251 bytes
  QVERIFY(w->LastRunInfo().findings > 0);
  WithExtraDialog(w.get(), [&](QDialog* d) {
    QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("LastReport"))->text(),
             QString::fromStdString(data_folder_ + "Report.doc"));
    QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("LastFindings"))->text(),
             QString::number(w->LastRunInfo().findings));
  });

  // Kept in [Extra] at close and read back at the next start; [Main] keeps its keys.
  QVERIFY(w->close());
  const std::string ini = test::ReadFile(data_folder_ + "lumek.ini");
  QVERIFY(ini.find("[Extra]\r\nReportEncoding=utf-8\r\n") != std::string::npos);
  w.reset();
  auto again = Start(ini);
  QCOMPARE(again->Extra().report_encoding, ReportEncoding::kUtf8);
}

// "Ещё…" Report=html: after a run the desktop gets the page of the
// findings beside the classic report, which is written as ever; the choice
// is kept in [Extra].
void MainWindowTest::extraReportHtmlHandsThePageOfTheFindingsToTheDesktop() {
  const std::string folder = test::MakeTempFolder();
  const std::string text = LongSample(folder, 1);
  auto w = Start("[Main]\r\nedFileName=" + text + "\r\nrbTXT=1\r\n");
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QVERIFY(!w->Extra().html_report);
  WithExtraDialog(w.get(), [](QDialog* d) {
    auto* report = d->findChild<QComboBox*>(QStringLiteral("Report"));
    QVERIFY(report != nullptr);
    QCOMPARE(report->currentText(), Q("отчёт (Report.doc)"));
    report->setCurrentIndex(report->findData(Q("html")));
  });
  QVERIFY(w->Extra().html_report);
  Find<QPushButton>(w.get(), "btStart")->click();
  QCOMPARE(w->windowTitle(), Q("Готово."));
  QCOMPARE(desktop_.urls.size(), 1);
  QCOMPARE(desktop_.urls.front().toLocalFile(), QString::fromStdString(data_folder_ + "Report.html"));
  const std::string page = test::ReadFile(data_folder_ + "Report.html");
  QVERIFY(page.rfind("<!DOCTYPE html>", 0) == 0);
  QVERIFY(page.find("<mark id=\"f1\"") != std::string::npos);
  QVERIFY(!test::ReadFile(data_folder_ + "Report.doc").empty());
  QVERIFY(w->close());
  QVERIFY(test::ReadFile(data_folder_ + "lumek.ini").find("Report=html\r\n") != std::string::npos);
}

// "Ещё…": Deep=1 runs the deep mode (an unknown word is reported); a word
// added in the dialog goes to the data folder's accept list at once and
// the next run no longer reports it; a phrase is refused.
void MainWindowTest::extraDialogTurnsOnTheDeepModeAndAddsAcceptedWords() {
  const std::string folder = test::MakeTempFolder();
  const std::string text = folder + "milk.txt";
  test::WriteFile(text, test::W("Мы пили малако дома.\r\n"));
  auto w = Start("[Main]\r\nedFileName=" + text + "\r\nrbTXT=1\r\n");
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  const auto report = [&] {
    Find<QPushButton>(w.get(), "btStart")->click();
    return test::U(test::ReadFile(data_folder_ + "Report.doc"));
  };
  // The finding quotes the word (the appendix lists every word anyway).
  const std::string finding = "\"малако\"";
  QVERIFY(report().find(finding) == std::string::npos);  // no deep mode by default

  WithExtraDialog(w.get(), [](QDialog* d) {
    auto* deep = d->findChild<QCheckBox*>(QStringLiteral("Deep"));
    QVERIFY(!deep->isChecked());
    deep->setChecked(true);
  });
  QVERIFY(w->Extra().deep);
  QVERIFY(report().find(finding) != std::string::npos);

  const std::string accept_file = data_folder_ + "accept.txt";
  WithExtraDialog(w.get(), [&](QDialog* d) {
    auto* word = d->findChild<QLineEdit*>(QStringLiteral("AcceptWord"));
    auto* add = d->findChild<QPushButton*>(QStringLiteral("AddAcceptWord"));
    auto* status = d->findChild<QLabel*>(QStringLiteral("AcceptStatus"));
    word->setText(Q("два слова"));
    add->click();
    QVERIFY(status->text().contains(Q("одно слово")));
    QVERIFY(!QFile::exists(QString::fromStdString(accept_file)));
    word->setText(Q(" малако "));
    add->click();
    QVERIFY(word->text().isEmpty());
    QVERIFY(status->text().contains(Q("добавлено")));
  });
  QCOMPARE(test::ReadFile(accept_file), test::W("малако\r\n"));
  QVERIFY(report().find(finding) == std::string::npos);

  QVERIFY(w->close());
  const std::string ini = test::ReadFile(data_folder_ + "lumek.ini");
  QVERIFY(ini.find("[Extra]\r\nDeep=1\r\n") != std::string::npos);
  w.reset();
  QVERIFY(Start(ini)->Extra().deep);
}

// A click on "Ещё…" gives it the focus; once the dialog closes, the focus
// is on Start again, so that Enter starts a run and does not reopen it.
void MainWindowTest::extraDialogGivesTheFocusBackToStart() {
  auto w = Start();
  w->show();
  QApplication::setActiveWindow(w.get());
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  auto* extra = Find<QPushButton>(w.get(), "btExtra");
  extra->setFocus();
  QCOMPARE(QApplication::focusWidget(), extra);
  WithExtraDialog(w.get(), [](QDialog*) {});
  // The window's focus child, which has the focus once the window is active again.
  QCOMPARE(w->focusWidget(), Find<QPushButton>(w.get(), "btStart"));
  QSignalSpy start_clicks(Find<QPushButton>(w.get(), "btStart"), &QPushButton::clicked);
  QTest::keyClick(w->focusWidget(), Qt::Key_Return);
  QCOMPARE(start_clicks.size(), 1);
}

// The report's paths show whole in their fields: the field is wide enough
// for the text (wider than the dialog's own width), its cursor at the end,
// the text also in the tooltip. A path wider than the screen shows its end
// Each [Extra] setting with a control has its row, named as its key and
// showing the value given; a setting without one (Encoding) comes back as
// it was given.
void MainWindowTest::extraDialogRowsFollowTheSettingsTable() {
  ExtraSettings given;
  given.report_encoding = ReportEncoding::kUtf8;
  given.deep = true;
  given.text_encoding = TextEncoding::kKoi8r;
  given.paragraphs = ParagraphMode::kAuto;
  ExtraDialog dialog(given, LastRun(), test::MakeTempFolder() + "accept.txt");
  for (const ExtraKey& key : kExtraKeys) {
    QWidget* control = dialog.findChild<QWidget*>(QString::fromUtf8(key.name.data(), key.name.size()));
    QCOMPARE(control != nullptr, key.control != ExtraControl::kNone);
  }
  QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("ReportEncoding"))->currentText(), QStringLiteral("UTF-8"));
  // A list holds its row's choices, none empty.
  QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("ReportEncoding"))->count(), 2);
  QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("Paragraphs"))->count(), 3);
  QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("Paragraphs"))->currentText(), QStringLiteral("по виду текста"));
  QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("Deep"))->isChecked());
  QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("Annotate"))->isChecked());
  QVERIFY(dialog.Settings() == given);
  dialog.findChild<QCheckBox*>(QStringLiteral("Annotate"))->setChecked(true);
  QVERIFY(dialog.Settings().annotate);
  QCOMPARE(dialog.Settings().text_encoding, TextEncoding::kKoi8r);
}

// and the dialog stays within the screen.
// "Абзацы текстового файла": a line at a time by default; chosen, the window
// reads a hard-wrapped text as its paragraphs, as lumek-cli --paragraphs does.
void MainWindowTest::extraDialogReadsAHardWrappedTextAsParagraphs() {
  const std::string folder = test::MakeTempFolder();
  const std::string text = folder + "wrapped.txt";
  test::WriteFile(text, test::ReadFile(LUMEK_WRAPPED));
  auto w = Start("[Main]\r\nedFileName=" + text + "\r\nrbTXT=1\r\n");
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  const auto report = [&] {
    Find<QPushButton>(w.get(), "btStart")->click();
    return test::ReadFile(data_folder_ + "Report.doc");
  };
  const auto terminal = [&](const char* paragraphs) {
    std::string out;
    const std::string cli_report = folder + "cli.doc";
    test::RunCommand(std::string(LUMEK_CLI) + " check --quiet --paragraphs " + paragraphs + " --report " + cli_report +
                         " " + text,
                     &out);
    return test::ReadFile(cli_report);
  };
  const std::string lines = report();
  QCOMPARE(lines, terminal("lines"));
  WithExtraDialog(w.get(), [](QDialog* d) {
    auto* box = d->findChild<QComboBox*>(QStringLiteral("Paragraphs"));
    QCOMPARE(box->currentData().toString(), Q("lines"));
    box->setCurrentIndex(box->findData(Q("auto")));
  });
  QCOMPARE(w->Extra().paragraphs, ParagraphMode::kAuto);
  const std::string paragraphs = report();
  QCOMPARE(paragraphs, terminal("auto"));
  QVERIFY(paragraphs != lines);
}

// "Сохранить находки…": the last run's findings written in a format of the
// registry chosen in the save dialog, as lumek-cli writes them for the same
// file, settings and report (the run's time aside).
void MainWindowTest::extraDialogSavesTheLastRunsFindingsInEachFormat() {
  const std::string folder = test::MakeTempFolder();
  const std::string text = LongSample(folder, 1);
  auto w = Start("[Main]\r\nedFileName=" + text + "\r\nrbTXT=1\r\ncbSymbLat=1\r\n");
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  Find<QPushButton>(w.get(), "btStart")->click();
  QCOMPARE(w->windowTitle(), Q("Готово."));
  // The formats that write findings, in the registry's order.
  std::vector<const front::OutputFormatInfo*> formats;
  for (const front::OutputFormatInfo& f : front::OutputFormats())
    if (f.make != nullptr) formats.push_back(&f);
  QVERIFY(formats.size() >= 2);
  WithExtraDialog(w.get(), [&](QDialog* d) {
    auto* save = d->findChild<QPushButton*>(QStringLiteral("SaveFindings"));
    QVERIFY(save != nullptr);
    QVERIFY(save->isEnabled());
    for (std::size_t i = 0; i < formats.size(); ++i) {
      const QString path = QString::fromStdString(folder + "window" + std::string(formats[i]->ending));
      QStringList offered;
      QTimer::singleShot(0, this, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(files != nullptr);
        offered = files->nameFilters();
        // The proposed name is the checked file's, with the chosen format's ending.
        const QString other = offered.value(static_cast<qsizetype>((i + 1) % formats.size()));
        files->selectNameFilter(other);
        emit files->filterSelected(other);
        const std::string ending(formats[(i + 1) % formats.size()]->ending);
        QCOMPARE(QFileInfo(files->selectedFiles().value(0)).fileName(), Q("long-находки") + Q(ending.c_str()));
        files->selectNameFilter(offered.value(static_cast<qsizetype>(i)));
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
      });
      save->click();
      QCOMPARE(offered.size(), static_cast<qsizetype>(formats.size()));
      QVERIFY(offered[static_cast<qsizetype>(i)].startsWith(QString::fromUtf8(formats[i]->name.data()) + Q(" — ")));
      QVERIFY(offered[static_cast<qsizetype>(i)].endsWith(Q("(*") + QString::fromUtf8(formats[i]->ending.data()) +
                                                          Q(")")));
      QCOMPARE(d->findChild<QLabel*>(QStringLiteral("SaveFindingsStatus"))->text(), Q("Находки сохранены в ") + path);
    }
    // The checked file and the report are never written over.
    const std::string before = test::ReadFile(text);
    for (const std::string& own : {text, data_folder_ + "Report.doc"}) {
      QTimer::singleShot(0, this, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(files != nullptr);
        files->setOption(QFileDialog::DontConfirmOverwrite);  // the user said yes to replacing it
        files->selectFile(QString::fromStdString(own));
        static_cast<QDialog*>(files)->accept();
      });
      save->click();
      QVERIFY(d->findChild<QLabel*>(QStringLiteral("SaveFindingsStatus"))->text().startsWith(Q("Находки не записаны")));
    }
    QCOMPARE(test::ReadFile(text), before);
  });
  QVERIFY(w->close());
  const QRegularExpression elapsed(QStringLiteral("\"elapsed_seconds\":[0-9.eE+-]+"));
  // The html page says when it was written and how long the run took.
  const QRegularExpression when(QStringLiteral("<time [^>]*>[^<]*</time>|<span class=\"seconds\">[^<]*</span>"));
  for (const front::OutputFormatInfo* f : formats) {
    const std::string format(f->name);
    const std::string cli = folder + "cli" + std::string(f->ending);
    std::string out;
    QCOMPARE(test::RunCommand(std::string(LUMEK_CLI) + " check --quiet --settings " + data_folder_ +
                                  "lumek.ini --format " + format + " --output " + cli + " --report " + data_folder_ +
                                  "Report.doc " + text,
                              &out),
             0);
    const QString expected =
        QString::fromStdString(test::ReadFile(cli)).replace(elapsed, Q("\"elapsed_seconds\":0")).replace(when, Q(""));
    const QString saved = QString::fromStdString(test::ReadFile(folder + "window" + std::string(f->ending)))
                              .replace(elapsed, Q("\"elapsed_seconds\":0"))
                              .replace(when, Q(""));
    QVERIFY2(saved.count(QLatin1Char('\n')) > 2, qPrintable(Q("few lines in ") + QString::fromStdString(format)));
    QCOMPARE(saved, expected);
  }
}

void MainWindowTest::extraDialogShowsWholePaths() {
  LastRun run;
  run.ran = true;
  run.report_path = Q("/home/пользователь/.local/share/LUMEK/длинная/папка/отчётов/Report.doc");
  run.handed_path = Q("/home/пользователь/.local/share/LUMEK/длинная/папка/отчётов/Report.txt");
  {
    LastRun endless = run;
    endless.report_path = Q("/очень-длинная-папка").repeated(20) + Q("/Report.doc");
    ExtraDialog dialog(ExtraSettings(), endless, test::MakeTempFolder() + "accept.txt");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.width() <= dialog.screen()->availableGeometry().width());
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("LastReport"));
    QVERIFY(field->mapTo(&dialog, QPoint(field->width(), 0)).x() <= dialog.width());
    QCOMPARE(field->cursorPosition(), endless.report_path.size());
    QCOMPARE(field->toolTip(), endless.report_path);
  }
  ExtraDialog dialog(ExtraSettings(), run, test::MakeTempFolder() + "accept.txt");
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  for (const char* name : {"LastReport", "LastHanded"}) {
    auto* field = dialog.findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY(field != nullptr);
    const QString path = QLatin1String(name) == QLatin1String("LastReport") ? run.report_path : run.handed_path;
    QCOMPARE(field->text(), path);
    QCOMPARE(field->toolTip(), path);
    QCOMPARE(field->cursorPosition(), path.size());
    QVERIFY(field->mapTo(&dialog, QPoint(field->width(), 0)).x() <= dialog.width());  // not cut by the dialog
    // The text's room: the style's contents rectangle less QLineEdit's 2-pixel margins.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() - 2 * 2;
    QVERIFY2(field->fontMetrics().horizontalAdvance(path) <= room,
             qPrintable(QStringLiteral("%1: the text needs %2, the field shows %3")
                            .arg(QLatin1String(name))
                            .arg(field->fontMetrics().horizontalAdvance(path))
                            .arg(room)));
  }
}

// When no handler takes the report, the box names the file a reader can
// open: the UTF-8 copy, not the Windows-1251 report.
void MainWindowTest::reportWithoutAHandlerNamesItsReadableCopy() {
  const std::string folder = test::MakeTempFolder();
  desktop_.no_handler = true;
  auto w = Start("[Main]\r\nedFileName=" + LongSample(folder, 1) + "\r\nrbTXT=1\r\n");
  Find<QPushButton>(w.get(), "btStart")->click();
  const LastRun& run = w->LastRunInfo();
  QVERIFY(!run.handed_path.isEmpty());
  QVERIFY(run.handed_path != run.report_path);
  QCOMPARE(desktop_.messages.size(), 1);
  QCOMPARE(desktop_.messages.front().section(QLatin1Char('|'), 1),
           Q("Отчёт не удалось открыть. Он сохранён в файле\n") + run.handed_path);
}

// The open-file dialog in Russian throughout: Qt's texts, the file types
// (a folder's too) and the size and date columns, whatever the system's
// locale (C here).
void MainWindowTest::fileDialogSpeaksRussian() {
  const QLocale before;
  QTranslator* translator = InstallQtRussianTexts(QCoreApplication::instance());
  QVERIFY2(translator != nullptr, "qt6-translations-l10n is missing");
  const std::string folder = test::MakeTempFolder();
  QVERIFY(QDir().mkdir(QString::fromStdString(folder + "book")));
  test::WriteFile(folder + "a.txt", "text\r\n");
  const std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(nullptr, QString::fromStdString(folder + "a.txt"));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setViewMode(QFileDialog::Detail);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  QVERIFY(tree != nullptr);
  const QAbstractItemModel* model = tree->model();
  QTRY_COMPARE(model->rowCount(tree->rootIndex()), 2);
  const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
  QStringList shown;
  for (int row = 0; row < 2; ++row) {
    const QModelIndex name = model->index(row, 0, tree->rootIndex());
    QTRY_VERIFY(!model->index(row, 3, tree->rootIndex()).data().toString().isEmpty());
    for (int column = 1; column < 4; ++column) {
      const QString cell = model->index(row, column, tree->rootIndex()).data().toString();
      shown << name.data().toString() + QLatin1Char(':') + cell;
      QVERIFY2(!cell.contains(latin), qPrintable(shown.last()));
    }
    if (name.data().toString() == QLatin1String("book"))
      QCOMPARE(model->index(row, 2, tree->rootIndex()).data().toString(), Q("Папка"));
  }
  QVERIFY2(shown.contains(Q("a.txt:6 байт")), qPrintable(shown.join(QLatin1Char(' '))));
  for (int column = 0; column < 4; ++column)
    QVERIFY(!model->headerData(column, Qt::Horizontal).toString().contains(latin));
  for (QLabel* label : dialog->findChildren<QLabel*>())
    QVERIFY2(!label->text().contains(latin), qPrintable(label->text()));
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    QVERIFY2(!button->text().contains(latin), qPrintable(button->text()));
    QVERIFY2(!button->toolTip().contains(latin), qPrintable(button->toolTip()));
  }
  dialog->reject();
  delete translator;
  QLocale::setDefault(before);
}

void MainWindowTest::standardButtonsSpeakRussian() {
  const QLocale before;
  QTranslator* translator = InstallQtRussianTexts(QCoreApplication::instance());
  QVERIFY2(translator != nullptr, "qt6-translations-l10n is missing");
  QMessageBox box(QMessageBox::Question, Q("ЛУМЕК"), Q("?"), QMessageBox::Ok | QMessageBox::Cancel);
  QCOMPARE(box.button(QMessageBox::Cancel)->text(), Q("Отмена"));
  QCoreApplication::removeTranslator(translator);
  delete translator;
  QLocale::setDefault(before);
}

// Every caption fits its control, and every control its group, in the
// desktop's default font (also run at QT_SCALE_FACTOR=1.25 by ctest).
void MainWindowTest::noControlClipsItsText() {
  auto w = Start();
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
    if (b->text().isEmpty() || !b->isVisibleTo(w.get())) continue;
    // The indicator, its spacing and the caption (without its & mark).
    const QStyle* style = b->style();
    int needed = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
    if (qobject_cast<QCheckBox*>(b) != nullptr) {
      needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
    } else if (qobject_cast<QRadioButton*>(b) != nullptr) {
      needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
    } else {
      continue;  // push buttons centre their captions with room to spare
    }
    // What shows of the control: its width, as far as its group's frame.
    const int visible = std::min(b->width(), b->parentWidget()->contentsRect().right() - b->x() + 1);
    QVERIFY2(needed <= visible,
             qPrintable(b->objectName() + QStringLiteral(": needs %1, shows %2").arg(needed).arg(visible)));
  }
}

}  // namespace lumek

QTEST_MAIN(lumek::MainWindowTest)
#include "main_window_qtest.moc"
