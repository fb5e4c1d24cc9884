// The window's own texts: control captions ("&" marks the Alt letter) and
// hints, and the conversions between Qt's text and Windows-1251 bytes.
#ifndef LUMEK_UI_TEXTS_H_
#define LUMEK_UI_TEXTS_H_

#include <QString>
#include <string>
#include <string_view>

#include "support/cp1251.h"

namespace lumek {

inline QString FromCp1251(std::string_view cp1251) {
  return QString::fromStdString(Cp1251ToUtf8(cp1251));
}
inline std::string ToCp1251(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

namespace text {

inline const QString kStart = QStringLiteral("&Начать");
inline const QString kStartHint = QStringLiteral("Начать проверку (Enter)");
inline const QString kStop = QStringLiteral("&Стоп");
inline const QString kStopHint = QStringLiteral("Прервать проверку (F1)");
inline const QString kClose = QStringLiteral("В&ыход");
inline const QString kCloseHint = QStringLiteral("Выход из программы (Esc)");
inline const QString kAbout = QStringLiteral("О &программе");
inline const QString kAboutHint = QStringLiteral("Информация о программе (F1)");
inline const QString kMailHint = QStringLiteral("Написать письмо автору");
inline const QString kWebHint = QStringLiteral("Открыть сайт программы");
inline const QString kCheckDouble = QStringLiteral("По&вторные слова");
inline const QString kCheckDoubleHint = QStringLiteral("Выявлять повторные слова и словосочетания");

inline const QString kGroupFile = QStringLiteral("& Объект для проверки ");
inline const QString kWord = QStringLiteral("Открытый документ Word");
inline const QString kWordHint = QStringLiteral("Проверить документ, открытый в Word'е");
inline const QString kTxt = QStringLiteral("Текстовый файл");
inline const QString kTxtHint = QStringLiteral("Проверить текстовый файл\nДвойной щелчок выбирает файл");
inline const QString kDbf = QStringLiteral("DBF файл");
inline const QString kExtra = QStringLiteral("Ещё…");
inline const QString kExtraHint = QStringLiteral("Дополнительные настройки и последняя проверка");
inline const QString kFindings = QStringLiteral("Находки…");
inline const QString kFindingsHint = QStringLiteral("Окно находок последней проверки: шаг, место в тексте, исправление");
inline const QString kOpenHint = QStringLiteral("Выбрать файл для проверки (Ctrl+O)");

inline const QString kGroupSpeed = QStringLiteral(" &Тип проверки ");
inline const QString kFast = QStringLiteral("Быстрая");
inline const QString kFastHint = QStringLiteral("Проверка с усечённым словарём. Верных срабатываний больше");
inline const QString kFull = QStringLiteral("Полная");
inline const QString kFullHint = QStringLiteral("Проверка с полным словарём");
inline const QString kAdv = QStringLiteral("Расширенная");
inline const QString kAdvHint = QStringLiteral("Проверка с полным словарём с редкими словами");

inline const QString kGroupTypos = QStringLiteral(" &Количество опечаток ");
inline const QString kKol1 = QStringLiteral("Одна");
inline const QString kKol1Hint = QStringLiteral("Найти только первую опечатку в строке");
inline const QString kKol2 = QStringLiteral("Несколько");
inline const QString kKol2Hint = QStringLiteral("Все опечатки в отчёт");

inline const QString kGroupReport = QStringLiteral(" От&чёт ");
inline const QString kRepWord1 = QStringLiteral("Слово");
inline const QString kRepWord1Hint = QStringLiteral("В отчёт попадёт только слово с опечаткой");
inline const QString kRepWord2 = QStringLiteral("Слово и соседние");
inline const QString kRepWord2Hint = QStringLiteral("В отчёт попадёт только слово с опечаткой и соседние");
inline const QString kRepWord3 = QStringLiteral("Абзац целиком");
inline const QString kRepWord3Hint = QStringLiteral("В отчёт попадёт вся строка целиком");

inline const QString kGroupSymbols = QStringLiteral(" &Символы ");
inline const QString kSymbRus = QStringLiteral("Русские буквы");
inline const QString kSymbRusHint = QStringLiteral("В тексте есть русские буквы А..Я, Ё, ё");
inline const QString kSymbRim = QStringLiteral("Римские цифры");
inline const QString kSymbRimHint =
    QStringLiteral("В тексте есть русские буквы и римские цифры I V X C D M L");
inline const QString kSymbNum = QStringLiteral("Цифры");
inline const QString kSymbNumHint = QStringLiteral("В тексте есть цифры 0..9");
inline const QString kSymbNum0 = QStringLiteral("Кроме 0");
inline const QString kSymbNum0Hint = QStringLiteral("В тексте нет одиночных и ведущих нулей 0, 01");
inline const QString kSymbLat = QStringLiteral("Латинские буквы");
inline const QString kSymbLatHint = QStringLiteral("В тексте есть латинские буквы A..Z, a..z");
inline const QString kSymbPrep = QStringLiteral("Знаки препинания");
inline const QString kSymbPrepHint =
    QStringLiteral("В тексте есть знаки препинания: точки, запятые, двоеточия и т.д.");
inline const QString kSymbOver = QStringLiteral("Прочие символы");
inline const QString kSymbOverHint = QStringLiteral("В тексте есть прочие символы, введите нужные");
inline const QString kSymbNumb = QStringLiteral("Числа");
inline const QString kSymbNumbHint = QStringLiteral("В тексте есть числа >10");
inline const QString kSymbBeginEnd = QStringLiteral("Начало и конец предложения");
inline const QString kSymbBeginEndHint = QStringLiteral("Проверить символы в начале и конце предложения");

inline const QString kGroupWordLists = QStringLiteral(" С&ловарь ");
inline const QString kRepDicTire = QStringLiteral("Слова с дефисом и без");
inline const QString kRepDicTireHint =
    QStringLiteral("Добавить в словарь слова с дефисом или неверным дефисом");
inline const QString kRepDicLike = QStringLiteral("Похожие слова");
inline const QString kRepDicLikeHint = QStringLiteral("Добавить в словарь слова с похожиим буквами ШЩЪЬсе");
inline const QString kRepDicLat = QStringLiteral("Слова из латинских букв");
inline const QString kRepDicLatHint = QStringLiteral("Добавить в словарь слова с латинскими буквами A..Z");
inline const QString kRepDicLatRim = QStringLiteral("Пропускать римские цифры");
inline const QString kRepDicLatRimHint = QStringLiteral(
    "Добавить в словарь слова с латинскими буквами A..Z, но пропустить правильные римские цифры XI, V, XL");
inline const QString kRepDicBig = QStringLiteral("Слова с Большой Буквы");
inline const QString kRepDicBigHint = QStringLiteral("Добавить в словарь слова с Большой Буквы");
inline const QString kRepDicOne = QStringLiteral("Редкие слова");
inline const QString kRepDicOneHint = QStringLiteral("Слово встречается только один раз");

}  // namespace text
}  // namespace lumek

#endif  // LUMEK_UI_TEXTS_H_
