// What the check run needs from whoever hosts it: the window or the
// terminal. The driver knows nothing else about its host. All texts are
// Windows-1251; paths are the operating system's bytes.
#ifndef LUMEK_RUN_HOST_H_
#define LUMEK_RUN_HOST_H_

#include <string>
#include <string_view>

namespace lumek {

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The window caption (progress, "Работа...", "Словарь...").
  virtual void SetCaption(std::string_view text) = 0;
  // The application title (the task-bar name: "13% Проверка").
  virtual void SetApplicationTitle(std::string_view text) = 0;
  // Shows a text in the caption and the title and restores the standard
  // caption about eleven seconds later ("Готово.", "Закройте отчет.").
  virtual void ShowCaptionMessage(std::string_view text) = 0;
  // Processes pending events once; this is when a Stop request arrives.
  virtual void ProcessEvents() = 0;
  // True once Stop was requested during this run.
  virtual bool StopRequested() const = 0;
  // The run's layout: running (Start hidden, Stop shown, options disabled)
  // or idle again.
  virtual void SetRunning(bool running) = 0;

  // A modal question with OK and Cancel; true for OK.
  virtual bool AskOkCancel(std::string_view caption, std::string_view text) = 0;
  // The platform's error box with the error's own text.
  virtual void ShowError(std::string_view text) = 0;
  // A plain modal message (the dictionary failure message).
  virtual void ShowMessage(std::string_view text) = 0;
  // The open-file dialog; empty when cancelled. `current` is offered first.
  virtual std::string ChooseFile(const std::string& current) = 0;
  // Hands a file to the desktop's default handler; the outcome is not examined.
  virtual void OpenDocument(const std::string& path) = 0;
};

}  // namespace lumek

#endif  // LUMEK_RUN_HOST_H_
