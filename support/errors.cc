#include "support/errors.h"

#include <cerrno>
#include <cstring>

#include "support/cp1251.h"

namespace lumek {

std::string SystemErrorText(int error_number) {
  switch (error_number) {
    case ENOENT: return W1251("Нет такого файла или каталога").str();
    case EACCES: return W1251("Отказано в доступе").str();
    case EPERM: return W1251("Операция не позволена").str();
    case EISDIR: return W1251("Это каталог").str();
    case ENOTDIR: return W1251("Это не каталог").str();
    case ENOSPC: return W1251("На устройстве не осталось свободного места").str();
    case EROFS: return W1251("Файловая система доступна только для чтения").str();
    case EIO: return W1251("Ошибка ввода-вывода").str();
    case EFBIG: return W1251("Файл слишком велик").str();
    case EDQUOT: return W1251("Превышена дисковая квота").str();
    case ENAMETOOLONG: return W1251("Слишком длинное имя файла").str();
    case EMFILE:
    case ENFILE: return W1251("Слишком много открытых файлов").str();
    case EPIPE: return W1251("Обрыв канала").str();
    case ELOOP: return W1251("Слишком много уровней символических ссылок").str();
    case ENOMEM: return W1251("Невозможно выделить память").str();
    default: return std::strerror(error_number);
  }
}

std::string FileErrorText(std::string_view prefix, std::string_view path, int error_number) {
  std::string text(prefix);
  text += '"';
  text += Utf8ToCp1251(path);
  text += "\": ";
  text += SystemErrorText(error_number);
  return text;
}

}  // namespace lumek
