// The system's own Russian texts shown to the user (captions, message
// boxes, errors), in Windows-1251, so that every front end says the same
// words. Report texts live with the checks that write them.
#ifndef LUMEK_SUPPORT_MESSAGES_H_
#define LUMEK_SUPPORT_MESSAGES_H_

#include "support/cp1251.h"

namespace lumek::msg {

// Dictionary loading; followed by ProgramFolder and the quoted file name.
inline constexpr auto kCannotLoadDictionary = W1251("Не могу загрузить файл орфографии ");

// The check run.
inline constexpr auto kCloseReport = W1251("Закройте отчет.");
inline constexpr auto kChooseFileCaption = W1251("Выбрать файл?");
inline constexpr auto kFileNotGiven = W1251("Файл не укзазан.");
inline constexpr auto kFilePrefix = W1251("Файл ");
inline constexpr auto kNotFoundSuffix = W1251(" не найден");
inline constexpr auto kChooseFileNow = W1251("Выбрать файл сейчас?");
inline constexpr auto kConnecting = W1251("Подключение...");
inline constexpr auto kOpening = W1251("Открытие...");
inline constexpr auto kWorking = W1251("Работа...");
inline constexpr auto kProblems = W1251(" Проблем: ");
inline constexpr auto kCheckingTitle = W1251("% Проверка");
inline constexpr auto kAppendixCaption = W1251("Словарь...");
inline constexpr auto kOpeningReport = W1251("Открытие отчёта...");
inline constexpr auto kDone = W1251("Готово.");

// File errors, each followed by the quoted file name, ": " and the system's
// reason.
inline constexpr auto kCannotOpenFile = W1251("Не удается открыть файл ");
inline constexpr auto kCannotReadFile = W1251("Ошибка чтения файла ");
inline constexpr auto kCannotCreateFile = W1251("Не удается создать файл ");
inline constexpr auto kNoSuchFolder = W1251("Нет папки ");
// A folder that exists but takes no new file (/proc): after
// kCannotCreateFile, the quoted file name and ": ", then the quoted folder,
// kFolderTakesNoFiles and the system's reason in brackets.
inline constexpr auto kInFolder = W1251("в папке ");
inline constexpr auto kFolderTakesNoFiles = W1251(" нельзя создавать файлы");
// A report or output that is read-only is not replaced:
// Файл "x" только для чтения: он не будет заменён.
inline constexpr auto kReadOnlySuffix = W1251(" только для чтения: он не будет заменён");
inline constexpr auto kCannotWriteFile = W1251("Ошибка записи в файл ");
// The reason given for a FIFO, a device or a socket named as a text.
inline constexpr auto kNotRegularFile = W1251("Это не обычный файл");
// The reason given for a file over a bound: the text, the bound, the unit
// ("файл больше 16 МБ").
inline constexpr auto kFileLargerThan = W1251("файл больше ");
inline constexpr auto kMegabytes = W1251(" МБ");
// A line over the bound, in the same place: the text, the line's number,
// the text, the bound and kMegabytes ("строка 3 длиннее 64 МБ").
inline constexpr auto kLineNumber = W1251("строка ");
inline constexpr auto kLongerThan = W1251(" длиннее ");
// A text read as UTF-8 that is not: followed by the byte offset, the hint,
// e.g. Ошибка чтения файла "a.txt": неверная последовательность UTF-8 в байте 17 (...).
inline constexpr auto kInvalidUtf8 = W1251("неверная последовательность UTF-8 в байте ");
inline constexpr auto kInvalidUtf8Hint = W1251(" (другая кодировка: --encoding)");
// The accept list, followed by the quoted file name, ": " and the reason
// (the system's, kNotRegularFile, or one of the two below).
inline constexpr auto kCannotOpenAcceptList = W1251("Не удается открыть список допустимых слов ");
inline constexpr auto kCannotReadAcceptList = W1251("Ошибка чтения списка допустимых слов ");
inline constexpr auto kAcceptListTooLarge = W1251("файл больше 16 МБ");
// Followed by the byte offset.
inline constexpr auto kAcceptListNul = W1251("это не текст: байт NUL в позиции ");
// Standard input in those messages.
inline constexpr auto kStandardInput = W1251("стандартный ввод");
// Reading standard input and writing standard output fail, each followed
// by ": " and the reason.
inline constexpr auto kCannotReadStandardInput = W1251("Ошибка чтения стандартного ввода");
inline constexpr auto kCannotWriteStandardOutput = W1251("Ошибка записи в стандартный вывод");
// The open document when this build or this desktop has no office.
inline constexpr auto kNoWordSource = W1251("Открытый документ Word недоступен.");

// lumek-cli check --jobs out of range; followed by the largest value.
inline constexpr auto kJobsOutOfRange = W1251("нужно целое число от 0 до ");

// A path the run would write names a file it reads, or another output:
// Запись в "OUT" (ROLE) заменила бы читаемый файл "IN" (ROLE).
// Два вывода проверки в один файл: "A" (ROLE) и "B" (ROLE).
inline constexpr auto kWriteInto = W1251("Запись в ");
inline constexpr auto kWouldReplaceRead = W1251(" заменила бы читаемый файл ");
inline constexpr auto kTwoOutputsOneFile = W1251("Два вывода проверки в один файл: ");
inline constexpr auto kAnd = W1251(" и ");
// The roles in those messages.
inline constexpr auto kRoleText = W1251("проверяемый файл");
inline constexpr auto kRoleAccept = W1251("список допустимых слов");
inline constexpr auto kRoleDictionary = W1251("словарь");
inline constexpr auto kRoleLexicon = W1251("словарь глубокой проверки");
inline constexpr auto kRoleSettings = W1251("файл настроек");
inline constexpr auto kRoleReport = W1251("отчёт --report");
inline constexpr auto kRoleFolderReport = W1251("отчёт в --report-dir");
inline constexpr auto kRoleOutput = W1251("находки --output");
inline constexpr auto kRoleAnnotated = W1251("копия с примечаниями --annotate-to");

// The settings file could not be written; followed by its full path.
inline constexpr auto kUnableToWriteTo = W1251("Unable to write to ");
// Why, when the value itself cannot be a line of the file.
inline constexpr auto kValueHoldsLineEnd = W1251("в значении есть конец строки");

// A setting given by its key (lumek-cli --set): the quoted key, then perhaps
// the nearest key, quoted: неизвестный ключ настроек "rbFsat" (может быть, "rbFast"?).
inline constexpr auto kUnknownSettingsKey = W1251("неизвестный ключ настроек ");
inline constexpr auto kDidYouMean = W1251(" (может быть, ");
inline constexpr auto kDidYouMeanEnd = W1251("?)");
// неверное значение "yes" ключа rbFast: нужно 0 или 1
inline constexpr auto kBadValue = W1251("неверное значение ");
inline constexpr auto kOfKey = W1251(" ключа ");
inline constexpr auto kZeroOrOneExpected = W1251("нужно 0 или 1");
inline constexpr auto kIntegerExpected = W1251("нужно целое число");

// The window and the about box.
inline constexpr auto kProgramName = W1251("ЛУМЕК");
inline constexpr auto kLongTitle = W1251("ЛУМЕК - Поиск опечаток и вычитка OCR");
inline constexpr auto kAboutDateSeparator = W1251(" от ");
inline constexpr auto kReleaseDate = W1251("30.04.2009");
inline constexpr auto kAboutPurpose = W1251("Проверка текстов на наличие опечаток.");
inline constexpr auto kAboutOcr = W1251("Вычитка после OCR.");
inline constexpr auto kAboutMailLabel = W1251("Почта: ");
inline constexpr auto kAboutWebLabel = W1251("Сайт: ");

// Documents read as files (.docx, .odt, .fodt, books). The name is quoted and
// followed by the detail, e.g. Документ "a.docx" повреждён: это не ZIP-архив.
inline constexpr auto kDocumentPrefix = W1251("Документ ");
inline constexpr auto kDocumentDamaged = W1251(" повреждён: ");
inline constexpr auto kDocumentNotZip = W1251("это не ZIP-архив");
inline constexpr auto kDocumentNoPart = W1251("в архиве нет части ");
inline constexpr auto kDocumentDuplicatePart = W1251("в архиве дважды есть часть ");
inline constexpr auto kDocumentPartUnreadable = W1251("не удалось распаковать часть ");
inline constexpr auto kDocumentTooLarge = W1251("слишком большая часть ");
inline constexpr auto kDocumentBadXml = W1251("ошибка XML в части ");
inline constexpr auto kDocumentXmlPosition = W1251(", позиция ");
inline constexpr auto kDocumentNoBody = W1251("нет текста документа в части ");
// A book of recognised pages (lumek-cli check --book).
// The corrected copy of a page file; followed by the quoted file name.
inline constexpr auto kCorrectedCopyIsOriginal = W1251("Исправленная копия не пишется поверх самого файла страницы ");
inline constexpr auto kBookWithoutPages = W1251("В книге нет страниц: ни одного файла hOCR, ALTO или PAGE.");
// Books (.fb2, .fb2.zip, .epub), in the same form.
inline constexpr auto kBookUnknownEncoding = W1251("неизвестная кодировка ");
inline constexpr auto kBookNoFb2 = W1251("в архиве нет файла .fb2");
inline constexpr auto kBookNoPackage = W1251("не назван файл описания книги в части ");
inline constexpr auto kBookNoSpine = W1251("нет порядка чтения (spine) в части ");
inline constexpr auto kBookNoItem = W1251("нет элемента книги ");
inline constexpr auto kBookInPart = W1251(" в части ");

// The copy of a document with a comment per finding (--annotate-to).
inline constexpr auto kAnnotateSameFile = W1251("Копия с примечаниями должна быть другим файлом, не ");
inline constexpr auto kAnnotateNotDocument = W1251("Примечания пишутся только в документ .docx, .odt или .fodt: ");
inline constexpr auto kAnnotateFormatDiffers = W1251("Копия должна быть в формате самого документа: ");
// The first paragraph of a .docx comment on a finding in a note, at the
// note's reference: "Сноска 2, абзац 1: «фрагмент»".
inline constexpr auto kNoteCommentFootnote = W1251("Сноска ");
inline constexpr auto kNoteCommentEndnote = W1251("Концевая сноска ");
inline constexpr auto kNoteCommentParagraph = W1251(", абзац ");

// The open-document source: the office reached through its automation interface.
inline constexpr auto kNoOpenDocument = W1251("Нет открытого документа");
// Every document open in the office is one of the program's own reports.
inline constexpr auto kOnlyOwnFilesOpen = W1251(
    "В LibreOffice открыты только отчёты ЛУМЕК; откройте документ, который нужно проверить.");
inline constexpr auto kOfficeUnavailable =
    W1251("Проверка открытого документа недоступна: программа собрана без поддержки LibreOffice.");
// The open-document module: missing (followed by the quoted path looked at
// first), or there but LibreOffice's libraries cannot be loaded.
inline constexpr auto kOfficeModuleMissing =
    W1251("Проверка открытого документа недоступна: не найден модуль LibreOffice ");
inline constexpr auto kOfficeLibrariesMissing = W1251(
    "Проверка открытого документа недоступна: не загружаются библиотеки LibreOffice "
    "(установите пакет libreoffice-writer)");
inline constexpr auto kOfficeCannotStart = W1251("Не удалось запустить LibreOffice: ");
inline constexpr auto kOfficeNoAnswer = W1251("LibreOffice не отвечает.");
inline constexpr auto kOfficeError = W1251("Ошибка LibreOffice: ");
inline constexpr auto kDocumentClosed = W1251("Документ закрыт.");
// Comments refused for a document shown in a LibreOffice built without its
// interface (libreoffice-writer-nogui): it lacks their windows and ends.
inline constexpr auto kOfficeCannotShowComments = W1251(
    "Примечания не добавлены: этот LibreOffice собран без интерфейса (пакет libreoffice-writer-nogui) "
    "и аварийно закрылся бы, показывая их; установите пакет libreoffice-writer.");
inline constexpr auto kNoParagraph = W1251("Нет абзаца ");
// The retry question when a paragraph cannot be read; five sentences.
inline constexpr auto kPauseCaption = W1251("Пауза");
inline constexpr auto kPauseText = W1251(
    "Не удалось получить строку текста из Word'а.\r\r"
    "Возможно, открыто окно диалога или изменился текущий документ.\r\r"
    "Во время проверки работать в Word'е нежелательно.\r\r"
    "Нажмите OK, чтобы попробовать получить строку еще раз.\r"
    "Нажмите Отмена, чтобы остановить проверку.");

// A file that is no text, by its first 64 KB, e.g.
// Файл "a.bin" не похож на текст: нулевой байт в байте 17 (если это текст, укажите его кодировку: --encoding).
// The name is quoted after kFilePrefix; "стандартный ввод" stands for standard input.
inline constexpr auto kNotText = W1251(" не похож на текст: ");
inline constexpr auto kNotTextNul = W1251("нулевой байт в байте ");
// Followed by the share in percent and kNotTextControlsEnd.
inline constexpr auto kNotTextControls = W1251("управляющие символы - ");
inline constexpr auto kNotTextControlsEnd = W1251(" % байтов");
inline constexpr auto kNotTextHint = W1251(" (если это текст, укажите его кодировку: --encoding).");

// Word 97-2003 and RTF documents, read through LibreOffice converting them
// to .odt. The formats as the messages name them:
inline constexpr auto kFormatOle2 = W1251("Word 97-2003 (.doc, OLE2)");
inline constexpr auto kFormatRtf = W1251("RTF");
// Документ "a.doc" в формате Word 97-2003 (.doc, OLE2) читается через LibreOffice, ...
inline constexpr auto kInFormat = W1251(" в формате ");
inline constexpr auto kNeedsOffice = W1251(
    " читается через LibreOffice, но он не найден: установите пакет libreoffice-writer "
    "(или libreoffice-writer-nogui).");
// Standard input holding such a document (it is converted only from a file).
inline constexpr auto kDocumentOnStandardInput = W1251("На стандартном вводе документ в формате ");
inline constexpr auto kGiveAsFile = W1251(": дайте его файлом, тогда он будет прочитан через LibreOffice.");
// The caption while the office converts.
inline constexpr auto kConverting = W1251("Преобразование...");
// LibreOffice не смог преобразовать документ "a.doc": код выхода 1.
inline constexpr auto kConversionFailed = W1251("LibreOffice не смог преобразовать документ ");
inline constexpr auto kConversionExitCode = W1251("код выхода ");
inline constexpr auto kConversionSignal = W1251("процесс завершён сигналом ");
inline constexpr auto kConversionNoResult = W1251("нет преобразованного файла (это документ текстового редактора?)");
// LibreOffice не преобразовал документ "a.doc" за 120 с: процесс остановлен.
inline constexpr auto kConversionTimedOut = W1251("LibreOffice не преобразовал документ ");
inline constexpr auto kConversionSeconds = W1251(" с: процесс остановлен.");
inline constexpr auto kConversionWithin = W1251(" за ");
// The private folder of a conversion could not be made or filled.
inline constexpr auto kConversionFolder = W1251("Не удается подготовить временную папку для LibreOffice: ");

// lumek-cli: the command line's own errors (after "lumek-cli: "); an option
// or a file name stands before or after them as each says.
inline constexpr auto kUsageHint = W1251("Справка: lumek-cli --help");
// Exhaustion and bugs, caught once in each main: memory ran out, or the
// program's own fault (followed by the exception's text).
inline constexpr auto kOutOfMemory = W1251("не хватает памяти");
inline constexpr auto kInternalError = W1251("внутренняя ошибка программы: ");
inline constexpr auto kUnexpectedArgument = W1251("лишний аргумент: ");
inline constexpr auto kUnexpectedArguments = W1251("лишние аргументы: ");
inline constexpr auto kSubcommandRequired = W1251("нужна команда: lines или check");
inline constexpr auto kIsRequired = W1251(": обязательный аргумент");  // after the option
inline constexpr auto kValueMissing = W1251(": нет значения");  // after the option
inline constexpr auto kBadArgument = W1251(": неверное значение ");  // after the option, before the value
inline constexpr auto kArgumentCount = W1251(": неверное число значений");  // after the option
inline constexpr auto kCommandLineError = W1251("ошибка в командной строке: ");  // then CLI11's own text
inline constexpr auto kKeyValueExpected = W1251(": нужно КЛЮЧ=ЗНАЧЕНИЕ");  // after --set "..."
inline constexpr auto kValueNotWindows1251 = W1251(": значение должно быть текстом UTF-8 из символов Windows-1251");
inline constexpr auto kTheReportIs = W1251("; отчёт: ");  // the report's path follows
inline constexpr auto kCannotRunXdgOpen = W1251("не удается запустить xdg-open: ");
inline constexpr auto kOpeningReportFile = W1251("открывается ");  // the file handed to xdg-open follows
inline constexpr auto kOutputIsForGnuJson = W1251("--output только для --format gnu, json или html");
inline constexpr auto kReportAndFindingsWouldMix =
    W1251("--report - и находки в стандартном выводе смешались бы: укажите --output ПУТЬ");
inline constexpr auto kOpenNeedsReportPath = W1251("--open с --format gnu или json требует --report ПУТЬ");
inline constexpr auto kFileAndWordExclude = W1251("FILE и --word исключают друг друга");
inline constexpr auto kFileOrWordRequired = W1251("нужен FILE или --word");
inline constexpr auto kOpenNeedsReportFile = W1251("--open требует файл отчёта, а не стандартный вывод");
inline constexpr auto kAnnotateIsForWord =
    W1251("--annotate только вместе с --word (для файла документа: --annotate-to OUT)");
inline constexpr auto kClearAnnotationsIsForWord = W1251("--clear-annotations только вместе с --word");
inline constexpr auto kAnnotateAndClearExclude = W1251("--annotate и --clear-annotations исключают друг друга");
inline constexpr auto kAnnotateToNeedsDocument = W1251("--annotate-to требует один документ FILE (.docx, .odt или .fodt)");
inline constexpr auto kAnnotateToEnding = W1251("--annotate-to: у копии должно быть окончание самого документа");
inline constexpr auto kCommentsRemoved = W1251("удалено примечаний: ");  // the number follows
// примечаний в "копия.docx": 48
inline constexpr auto kCommentsIn = W1251("примечаний в ");
inline constexpr auto kCommentsInOpenDocument = W1251("примечаний в открытом документе (он не сохранён): ");
inline constexpr auto kNoLexicon = W1251("словарь hunspell-ru не загружается; глубокая проверка идёт без него");
inline constexpr auto kManyNeedReportDir =
    W1251("для нескольких файлов или папки нужен --report-dir DIR (по отчёту на каждый файл)");
inline constexpr auto kReportAndReportDirExclude = W1251("--report и --report-dir исключают друг друга");
inline constexpr auto kBookAndReportDirExclude = W1251("--book и --report-dir исключают друг друга: у книги один отчёт");
inline constexpr auto kStandardInputAlone = W1251("стандартный ввод (-) проверяется только отдельно");
inline constexpr auto kCannotMakeReportDir = W1251(": не удается создать папку");  // after --report-dir DIR
// Many files and a text in memory.
inline constexpr auto kOpenIsForOneFile =
    W1251("--open открывает отчёт одного файла: с несколькими файлами или --report-dir отчёты лежат в папке");
inline constexpr auto kTextHasNoReport = W1251("у текста, переданного программе, нет файла: ни отчёта, ни копии");
inline constexpr auto kRoleIndex = W1251("указатель index.tsv в --report-dir");
inline constexpr auto kRolePage = W1251("страница находок в --report-dir");
inline constexpr auto kFormatNamesLead = W1251(": нужно ");  // after --format "...", the formats' names follow
inline constexpr auto kOr = W1251(" или ");

// The review window: its fixes written back to a text file, its review file.
inline constexpr auto kFixFileChanged =
    W1251("Файл изменился после проверки: исправления не записаны. Проверьте его заново.");
// In a line of the file the edited span no longer holds what the check saw:
// kFixLineChanged, the line's number, kFixLineChangedEnd.
inline constexpr auto kFixLineChanged = W1251("В строке ");
inline constexpr auto kFixLineChangedEnd =
    W1251(" текст уже не тот, что видела проверка: исправления не записаны");
// kFixEncodingLacks, the encoding's name, kFixEncodingLacksText, the text quoted.
// After kFixLineChanged and the paragraph's number: a fix a copy of a document cannot take.
inline constexpr auto kFixAcrossMarkup =
    W1251(": исправление захватывает разметку документа (разное оформление, табуляцию, поле); внесите его в офисе");
inline constexpr auto kFixEncodingLacks = W1251("Кодировка файла ");
inline constexpr auto kFixEncodingLacksText = W1251(" не может записать ");
inline constexpr auto kFixNotWritten = W1251(": исправления не записаны");
inline constexpr auto kReviewNotFindings = W1251(": это не находки lumek-cli --format json");
inline constexpr auto kReviewNoSource = W1251("Не найден проверенный файл ");
inline constexpr auto kOfficeNoView = W1251("Документ не показан в офисе: выделить в нём нечего");
// The server (lumek-cli serve): its answers' errors and what it says on start.
inline constexpr auto kServeBadPercent = W1251("в теле запроса неверная последовательность %XX");
inline constexpr auto kServeBadUtf8 = W1251("текст запроса не в кодировке UTF-8");
inline constexpr auto kServeNoLanguage = W1251("в запросе нет параметра language");
inline constexpr auto kServeLanguage = W1251("проверяется только русский язык (language=ru-RU), а запрос просит ");
inline constexpr auto kServeNoText = W1251("в запросе нет ни text, ни data");
inline constexpr auto kServeTextAndData = W1251("в запросе text и data вместе: нужен один из них");
inline constexpr auto kServeBadData =
    W1251("data не читается: нужен JSON {\"annotation\": [{\"text\": ...}, {\"markup\": ..., \"interpretAs\": ...}]}");
inline constexpr auto kServeDataTooDeep = W1251("data вложен слишком глубоко");
inline constexpr auto kServeBadRequest = W1251("неверный запрос");
inline constexpr auto kServeTooLarge = W1251("запрос больше допустимого размера");
inline constexpr auto kServeUriTooLong = W1251("строка запроса слишком длинная");
inline constexpr auto kServeWrongHost = W1251("заголовок Host называет не адрес этого сервера");
inline constexpr auto kServeNoHost = W1251("в запросе нет заголовка Host");
inline constexpr auto kServeOrigin = W1251("запросы со страниц в браузере не принимаются (разрешить: --allow-origin)");
inline constexpr auto kServeNotFound = W1251("у сервера нет такого пути");
inline constexpr auto kServeTimeout = W1251("запрос не пришёл целиком вовремя");
inline constexpr auto kServeInternal = W1251("внутренняя ошибка сервера");
inline constexpr auto kServeWordsOff =
    W1251("список слов меняется, только если сервер запущен с --accept ФАЙЛ и --allow-words");
inline constexpr auto kServeNoWord = W1251("в запросе нет параметра word (одно слово)");
inline constexpr auto kServeWordNot1251 = W1251("слово не записывается в кодировке Windows-1251");
inline constexpr auto kServeListening = W1251("сервер проверки слушает ");
inline constexpr auto kServeRemoteWarning =
    W1251("внимание: сервер принимает запросы не только с этого компьютера, а по сети: ");
inline constexpr auto kServeNeedsAllowRemote =
    W1251(": адрес не только этого компьютера; чтобы принимать запросы по сети, нужен ещё --allow-remote");
inline constexpr auto kServeCannotListen = W1251("не удаётся слушать ");
inline constexpr auto kServeBadListen = W1251("--listen: нужен АДРЕС:ПОРТ, например 127.0.0.1:8081, а дано ");
inline constexpr auto kServeStopped = W1251("сервер остановлен");
// lumek-cli office-setup; each followed by the quoted file.
inline constexpr auto kOfficeProfileUnreadable = W1251("файл настроек LibreOffice не читается: ");
inline constexpr auto kOfficeProfileUnwritable = W1251("не удаётся записать настройки LibreOffice: ");
inline constexpr auto kOfficeRunning =
    W1251("LibreOffice запущен с этим профилем: закройте его и повторите (если он не запущен, удалите файл блокировки) ");
inline constexpr auto kOfficeNotSetUp = W1251("этот профиль LibreOffice не настраивался командой office-setup: нечего отменять в ");
inline constexpr auto kOfficeSetUpDone = W1251("LibreOffice будет проверять текст через сервер ");
inline constexpr auto kOfficeUndone = W1251("настройки LibreOffice возвращены, как были до office-setup");
// The files of replacements beside the dictionaries: "Ошибка в файле
// "LumekCorrections.txt", строка 3: нет табуляции между фрагментом и исправлением".
inline constexpr auto kCorrectionsFaulty = W1251("Ошибка в файле ");
inline constexpr auto kCorrectionsLine = W1251(", строка ");
inline constexpr auto kCorrectionNoTab = W1251("нет табуляции между фрагментом и исправлением");
inline constexpr auto kCorrectionNoFragment = W1251("пустой фрагмент перед табуляцией");
inline constexpr auto kCorrectionTwoTabs = W1251("вторая табуляция в строке");
inline constexpr auto kFrequencyNoCount = W1251("нужны слово, табуляция и число");
// A comment on a finding in a document offers its replacements after this.
inline constexpr auto kCommentReplacements = W1251("Исправить на: ");

}  // namespace lumek::msg

#endif  // LUMEK_SUPPORT_MESSAGES_H_
