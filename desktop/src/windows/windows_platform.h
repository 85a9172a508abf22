// What Windows gives the engine when the page is shown in a browser window: the shell's own
// folder and file dialogs, explorer, the per-user data folder %LOCALAPPDATA%\Kerfwise and the
// clock. Paths are UTF-16 throughout.
#pragma once

#include <windows.h>

#include "core/platform.h"

namespace kerfwise::windows {

class WindowsPlatform final : public kerfwise::Platform {
 public:
  // The process whose window owns the dialogs, so they open in front of it and keep it
  // disabled while they are up: the browser showing the page. Without one (0), the window in
  // front when the dialog is asked for, which is the one the user just clicked in.
  void set_owner_process(DWORD process_id) { owner_process_ = process_id; }

  std::optional<std::filesystem::path> pick_folder(std::string_view title) override;
  std::optional<std::filesystem::path> pick_file(std::string_view title,
                                                 const std::vector<FileFilter>& filters) override;
  std::vector<std::filesystem::path> pick_files(std::string_view title,
                                                const std::vector<FileFilter>& filters) override;
  std::optional<std::string> open_file_manager(const std::filesystem::path& folder) override;
  // %LOCALAPPDATA%\Kerfwise as the shell knows it; not created here. Empty when the system
  // cannot tell, so that the Part Library fails rather than landing somewhere else.
  std::filesystem::path app_data_folder() override;
  std::int64_t now_millis() override;

  // The window the dialogs are owned by now, or null.
  HWND dialog_owner() const;

 private:
  DWORD owner_process_ = 0;
};

}  // namespace kerfwise::windows
