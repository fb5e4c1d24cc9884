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
// Standard input in those messages.
inline constexpr auto kStandardInput = W1251("стандартный ввод");
// The report's name in those messages when it goes to standard output.
inline constexpr auto kStandardOutput = W1251("стандартный вывод");
// The open document when this build or this desktop has no office.
inline constexpr auto kNoWordSource = W1251("Открытый документ Word недоступен.");

// The settings file could not be written; followed by its full path.
inline constexpr auto kUnableToWriteTo = W1251("Unable to write to ");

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
inline constexpr auto kDocumentPartUnreadable = W1251("не удалось распаковать часть ");
inline constexpr auto kDocumentTooLarge = W1251("слишком большая часть ");
inline constexpr auto kDocumentBadXml = W1251("ошибка XML в части ");
inline constexpr auto kDocumentXmlPosition = W1251(", позиция ");
inline constexpr auto kDocumentNoBody = W1251("нет текста документа в части ");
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

// The open-document source: the office reached through its automation interface.
inline constexpr auto kNoOpenDocument = W1251("Нет открытого документа");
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
inline constexpr auto kNoParagraph = W1251("Нет абзаца ");
// The retry question when a paragraph cannot be read; five sentences.
inline constexpr auto kPauseCaption = W1251("Пауза");
inline constexpr auto kPauseText = W1251(
    "Не удалось получить строку текста из Word'а.\r\r"
    "Возможно, открыто окно диалога или изменился текущий документ.\r\r"
    "Во время проверки работать в Word'е нежелательно.\r\r"
    "Нажмите OK, чтобы попробовать получить строку еще раз.\r"
    "Нажмите Отмена, чтобы остановить проверку.");

}  // namespace lumek::msg

#endif  // LUMEK_SUPPORT_MESSAGES_H_
