// What the check run needs from whoever hosts it: the window or the
// terminal. The driver knows nothing else about its host. All texts are
// Windows-1251; paths are the operating system's bytes.
#ifndef LUMEK_RUN_HOST_H_
#define LUMEK_RUN_HOST_H_

#include <cstdint>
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
  // True once Stop was requested during this run. The host clears the
  // request before it starts a run.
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
  // A chosen file's full name also becomes the host's file name (edFileName).
  virtual std::string ChooseFile(const std::string& current) = 0;
  // Hands a file to the desktop's default handler; the outcome is not examined.
  virtual void OpenDocument(const std::string& path) = 0;

  // Called after each handled line with the run's counters and the
  // percentage last shown in the title. The window shows progress through
  // the caption and title texts and need not override this; a host that
  // draws its own display from numbers (the terminal's progress bar) does,
  // rather than parse those texts back.
  virtual void Progress(std::int64_t /*line_no*/, std::int64_t /*line_count*/,
                        std::int64_t /*problem_count*/, int /*percent*/) {}
};

}  // namespace lumek

#endif  // LUMEK_RUN_HOST_H_
